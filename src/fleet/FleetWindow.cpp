/*
 * Builds the fleet window: a table view over a FleetModel that a FleetSubscriber's messages feed,
 * with a line underneath saying whether the broker is being listened to or why not. The subscriber
 * and the model are children of the window, and the subscriber's received signal drives
 * FleetModel::take. Clicking or activating a TKW or trend cell opens one TkwGraphWindow per meter,
 * reusing it while it is still open. TrendDelegate draws the trend column from the model's
 * TrendRole points.
 */
#include "FleetWindow.h"

#include "FleetModel.h"
#include "FleetSubscriber.h"
#include "TkwGraphWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The trend cell: the meter's TKW since the window opened as a small line, scaled to its own
// lowest and highest value.
class TrendDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The base paint draws the background and selection; the line is drawn on top of it.
        QStyledItemDelegate::paint(p, option, index);
        const QVariantList points = index.data(FleetModel::TrendRole).toList();
        // Fewer than two points cannot make a line, so the cell keeps only its background.
        if (points.size() < 2)
            return;
        double low = points.first().toPointF().y(), high = low;
        for (const QVariant& v : points) {
            low = qMin(low, v.toPointF().y());
            high = qMax(high, v.toPointF().y());
        }
        const double first = points.first().toPointF().x();
        // A span of at least 1 ms avoids dividing by zero when every point has the same time.
        const double span = qMax(1.0, points.last().toPointF().x() - first);
        const QRectF box = QRectF(option.rect).adjusted(4, 4, -4, -4);
        QPolygonF line;
        for (const QVariant& v : points) {
            const QPointF pt = v.toPointF();
            // A flat series is drawn at mid-height. Example: with low 2, high 6 and y 5, the level
            // is 0.75, three quarters of the way up.
            const double level = high > low ? (pt.y() - low) / (high - low) : 0.5;
            line << QPointF(box.left() + (pt.x() - first) / span * box.width(),
                            box.bottom() - level * box.height());
        }
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // In a selected row the line takes the highlighted-text colour so that it stays visible
        // against the selection.
        p->setPen(QPen(option.state & QStyle::State_Selected
                           ? option.palette.highlightedText().color()
                           : QColor(0, 90, 170),
                       1.3));
        p->drawPolyline(line);
        p->restore();
    }
};
} // namespace

FleetWindow::FleetWindow(const PublishSettings& broker, QWidget* parent)
    : QWidget(parent, Qt::Window), subscriber_(new FleetSubscriber(broker, this)),
      model_(new FleetModel(broker.prefix, this)), table_(new QTableView(this)),
      brokerLine_(new QLabel(this)) {
    setObjectName(QStringLiteral("FleetWindow"));
    setWindowTitle(tr("Fleet - %1/%2").arg(broker.brokerText(), broker.prefix));
    table_->setModel(model_);
    // The delegate is parented to the table and applies only to the trend column.
    table_->setItemDelegateForColumn(FleetModel::Trend, new TrendDelegate(table_));
    table_->setAccessibleName(tr("Meters on the broker"));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The trend column takes the spare width, while every other column fits its contents.
    table_->horizontalHeader()->setSectionResizeMode(FleetModel::Trend, QHeaderView::Stretch);
    table_->horizontalHeader()->setMinimumSectionSize(40);
    table_->setColumnWidth(FleetModel::Trend, 120);
    brokerLine_->setObjectName(QStringLiteral("BrokerLine"));
    brokerLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    brokerLine_->setWordWrap(true);
    brokerLine_->setText(tr("Connecting to %1 ...").arg(broker.brokerText()));
    // The accessible name follows the text here and in sayBroker, so a screen reader reads the
    // current state.
    brokerLine_->setAccessibleName(brokerLine_->text());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(brokerLine_);
    resize(980, 320);

    const auto sayBroker = [this](const QString& text) {
        brokerLine_->setText(text);
        brokerLine_->setAccessibleName(text);
    };
    connect(subscriber_, &FleetSubscriber::connected, this, [this, sayBroker] {
        sayBroker(tr("Listening to %1 under %2")
                      .arg(subscriber_->broker().brokerText(), subscriber_->broker().prefix));
    });
    connect(subscriber_, &FleetSubscriber::problem, this,
            [sayBroker](const QString& text) { sayBroker(text.left(1).toUpper() + text.mid(1)); });
    connect(subscriber_, &FleetSubscriber::received, model_, &FleetModel::take);
    // A click on a row's TKW or its trend, or Enter on either.
    const auto open = [this](const QModelIndex& index) {
        if (index.column() == FleetModel::Tkw || index.column() == FleetModel::Trend)
            openTkwGraph(index.row());
    };
    connect(table_, &QTableView::clicked, this, open);
    connect(table_, &QTableView::activated, this, open);
    // The subscriber starts only after every signal is connected, so its first connect or problem
    // is not missed.
    subscriber_->start();
}

FleetWindow::~FleetWindow() {
    // Closed graphs have already deleted themselves and their pointers are null. Deleting the rest
    // here, before QWidget's destructor deletes the children including model_, ends each graph
    // while the model it was given still exists.
    for (const QPointer<TkwGraphWindow>& g : graphs_)
        delete g.data();
}

TkwGraphWindow* FleetWindow::graphOf(const QString& meter) const {
    // A QPointer becomes null once its graph has closed, so closed graphs are skipped.
    for (const QPointer<TkwGraphWindow>& g : graphs_)
        if (g && g->meter() == meter)
            return g;
    return nullptr;
}

void FleetWindow::openTkwGraph(int row) {
    // A row from a click or activation can be out of range; this guard also covers calls that are
    // not from the view.
    if (row < 0 || row >= model_->rowCount())
        return;
    const QString meter = model_->table().meters().at(row).id;
    TkwGraphWindow* graph = graphOf(meter);
    if (!graph) {
        graph = new TkwGraphWindow(*model_, meter, this);
        // Closing the graph deletes it, which nulls its QPointer so that graphOf makes a new one
        // next time.
        graph->setAttribute(Qt::WA_DeleteOnClose);
        graphs_ << graph;
    }
    // An already open graph is shown again, raised and focused rather than duplicated.
    graph->show();
    graph->raise();
    graph->activateWindow();
}
