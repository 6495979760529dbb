#pragma once

#include "Printout.h"

class QAction;
class QWidget;

// A text printout of records asked for from a window's "Print" button: the button stays disabled
// until the printout has ended, the caption counts "n record(s) completed" while the pages are
// printed and comes back afterwards, whatever the end. `make` is called only while the window
// still exists, when the printer dialog has been confirmed.
PrintRequest recordsPrintRequest(QWidget* window, QAction* printButton,
                                 std::function<Printout()> make);
