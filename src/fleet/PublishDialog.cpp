/*
 * Builds the "Publish" dialog from the preferences kept last time, and turns its fields into
 * PublishSettings by the same checks as the command line. The constructor fills each field from
 * PublishPrefs::load and lays them out. "Publish" gathers the trimmed fields and checks them with
 * PublishSettings::parse and then readFiles. Only when both pass does it save the preferences with
 * publishing on, emit publishRequested and close. A failure is shown in the red problem label,
 * with the command line's option names swapped for the fields' names, and the dialog stays open.
 */
#include "PublishDialog.h"

#include "UiServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A line edit whose accessible name is its label's text.
QLineEdit* field(QWidget* parent, const QString& name, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}
} // namespace

PublishDialog::PublishDialog(UiServices& ui, const QString& port, bool publishing, QWidget* parent)
    : QDialog(parent), ui_(ui), port_(port) {
    setObjectName(QStringLiteral("PublishDialog"));
    setWindowTitle(tr("Publish"));
    const PublishPrefs prefs = PublishPrefs::load();
    url_ = field(this, QStringLiteral("url"), prefs.url);
    url_->setPlaceholderText(QStringLiteral("mqtt://broker.example/site1"));
    meterId_ = field(this, QStringLiteral("meterId"), prefs.meterId);
    // The placeholder is the name parse falls back to when the field is left empty: port "COM 3"
    // on host "north-pc.plant.example" shows "north-pc-COM3".
    meterId_->setPlaceholderText(
        PublishSettings::defaultMeterId(port, PublishSettings::thisHostName()));
    user_ = field(this, QStringLiteral("user"), prefs.user);
    passwordFile_ = field(this, QStringLiteral("passwordFile"), prefs.passwordFile);
    caFile_ = field(this, QStringLiteral("caFile"), prefs.caFile);
    qos_ = new QComboBox(this);
    qos_->setObjectName(QStringLiteral("qos"));
    qos_->addItems({tr("0 (at most once)"), tr("1 (at least once, acknowledged)")});
    // The index is the QoS itself (item 0 is QoS 0, item 1 is QoS 1), which prefsShown reads back
    // as the number.
    qos_->setCurrentIndex(prefs.qos);
    discovery_ = new QCheckBox(tr("Home Assistant discovery"), this);
    discovery_->setObjectName(QStringLiteral("discovery"));
    discovery_->setChecked(prefs.discovery);
    discoveryPrefix_ = field(this, QStringLiteral("discoveryPrefix"), prefs.discoveryPrefix);
    discoveryPrefix_->setPlaceholderText(
        QString::fromLatin1(PublishSettings::DefaultDiscoveryPrefix));
    // parse only uses the prefix with discovery on, so the prefix field is greyed out while the
    // box is unchecked and follows the box from then on.
    discoveryPrefix_->setEnabled(prefs.discovery);
    connect(discovery_, &QCheckBox::toggled, discoveryPrefix_, &QWidget::setEnabled);

    // The "..." button's object name is the edit's plus "Browse", such as "passwordFileBrowse",
    // and it opens the file chooser at the edit's current text.
    const auto withBrowse = [this](QLineEdit* edit, const QString& caption, const QString& filter) {
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(edit);
        auto* b = new QToolButton(row);
        b->setText(QStringLiteral("..."));
        b->setObjectName(edit->objectName() + QStringLiteral("Browse"));
        b->setToolTip(caption);
        b->setAccessibleName(caption);
        h->addWidget(b);
        connect(b, &QToolButton::clicked, this,
                [this, edit, caption, filter] { browse(edit, caption, filter); });
        return row;
    };
    auto* form = new QFormLayout;
    // The mnemonic & and the colon are taken out for the accessible name: "&Password file:" gives
    // "Password file". For the browse rows `labelled` is the edit, not the row that holds it.
    const auto add = [form](const QString& label, QWidget* w, QWidget* labelled) {
        form->addRow(label, w);
        labelled->setAccessibleName(
            QString(label).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    };
    add(tr("&Broker:"), url_, url_);
    add(tr("&Meter name:"), meterId_, meterId_);
    add(tr("&User:"), user_, user_);
    add(tr("&Password file:"),
        withBrowse(passwordFile_, tr("Choose the password file"), tr("All Files (*.*) (*)")),
        passwordFile_);
    add(tr("&CA file:"),
        withBrowse(caFile_, tr("Choose the CA file"),
                   tr("Certificates (*.pem *.crt) (*.pem *.crt);;All Files (*.*) (*)")),
        caFile_);
    add(tr("&QoS:"), qos_, qos_);
    form->addRow(QString(), discovery_);
    add(tr("Discovery &prefix:"), discoveryPrefix_, discoveryPrefix_);

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    // Stays hidden until tell shows a problem, and then holds the last problem told.
    problem_->hide();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* go = buttons->addButton(tr("Publish"), QDialogButtonBox::AcceptRole);
    go->setObjectName(QStringLiteral("publish"));
    go->setDefault(true);
    QPushButton* stop = buttons->addButton(tr("Stop publishing"), QDialogButtonBox::ActionRole);
    stop->setObjectName(QStringLiteral("stop"));
    stop->setEnabled(publishing);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(go, &QPushButton::clicked, this, &PublishDialog::publishClicked);
    connect(stop, &QPushButton::clicked, this, &PublishDialog::stopClicked);
    // Cancel closes without saving, so the kept preferences stay as they were loaded.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(
        tr("Readings go as JSON to PREFIX/NAME/reading; the password is read from its file and "
           "never kept."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
    resize(520, sizeHint().height());
}

void PublishDialog::browse(QLineEdit* edit, const QString& caption, const QString& filter) {
    // An empty path means the chooser was cancelled, and the field keeps its text.
    const QString path = ui_.openFileName(this, caption, edit->text(), filter);
    if (!path.isEmpty())
        edit->setText(path);
}

PublishPrefs PublishDialog::prefsShown() const {
    PublishPrefs p;
    // Each text is trimmed, so a stray space around a pasted address or path is neither checked
    // nor saved.
    p.url = url_->text().trimmed();
    p.meterId = meterId_->text().trimmed();
    p.user = user_->text().trimmed();
    p.passwordFile = passwordFile_->text().trimmed();
    p.caFile = caFile_->text().trimmed();
    p.qos = qos_->currentIndex();
    p.discovery = discovery_->isChecked();
    p.discoveryPrefix = discoveryPrefix_->text().trimmed();
    return p;
}

void PublishDialog::tell(const QString& problem) {
    // The command line's option names mean nothing here: the fields have their own.
    QString text = problem;
    // The longer names go first because "--mqtt" begins every other one; replacing it first would
    // turn "--mqtt-user" into "the broker's address-user". For example, "--mqtt-password-file
    // needs --mqtt-user" becomes "the password file needs a user".
    text.replace(QLatin1String("--mqtt-password-file"), tr("the password file"))
        .replace(QLatin1String("--mqtt-user"), tr("a user"))
        .replace(QLatin1String("--mqtt-cafile"), tr("the CA file"))
        .replace(QLatin1String("--meter-id"), tr("the meter name"))
        .replace(QLatin1String("--ha-discovery"), tr("discovery"))
        .replace(QLatin1String("--mqtt URL"), tr("a broker"))
        .replace(QLatin1String("--mqtt"), tr("the broker's address"));
    // The messages start in lower case; raising the first letter gives "The password file needs a
    // user".
    text = text.left(1).toUpper() + text.mid(1);
    problem_->setText(text);
    problem_->setAccessibleName(text);
    problem_->show();
}

void PublishDialog::publishClicked() {
    PublishPrefs prefs = prefsShown();
    PublishSettings settings;
    // Checked here first because parse's message for an empty address lists command-line options,
    // which mean nothing in this dialog.
    if (prefs.url.isEmpty()) {
        tell(tr("Give the broker's address, such as mqtt://broker.example/site1."));
        return;
    }
    if (QString problem = PublishSettings::parse(prefs.texts(), port_, settings);
        !problem.isEmpty()) {
        tell(problem);
        return;
    }
    // This reads the password into `settings`, while the prefs keep only the file's path.
    if (QString problem = settings.readFiles(); !problem.isEmpty()) {
        tell(problem);
        return;
    }
    // The prefs are saved only after every check has passed, so a failed attempt leaves the kept
    // preferences as they were.
    prefs.on = true;
    prefs.save();
    emit publishRequested(settings);
    accept();
}

void PublishDialog::stopClicked() {
    // The fields are saved as shown, without checking, so edits made before stopping are kept
    // along with `on` false.
    PublishPrefs prefs = prefsShown();
    prefs.on = false;
    prefs.save();
    emit stopRequested();
    accept();
}
