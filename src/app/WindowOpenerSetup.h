#pragma once

class QWidget;
class Session;

// Fills in the session's window openers: the app layer knows every subsystem's windows, so a
// window that opens another subsystem's window asks the session, and this answers.
void installWindowOpeners(Session& session);
