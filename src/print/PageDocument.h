#pragma once

#include <QSizeF>

class QPainter;
class QPaintDevice;

// A printout that lays out and draws its own pages (a report of headings, tables and plots), for
// what text lines or one picture cannot hold. It is laid out for the device it goes to: a page
// count and the pages themselves for a printable area in that device's units.
class PageDocument {
public:
    virtual ~PageDocument() = default;
    virtual int pageCount(const QPaintDevice& device, QSizeF area) const = 0;
    // Draws `page`; the painter's origin is the top-left corner of the printable area.
    virtual void paintPage(QPainter& painter, const QPaintDevice& device, QSizeF area,
                           int page) const = 0;
};
