#pragma once

#include "PublishPrefs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class UiServices;

// "Publish": where the desktop sends the meter's readings. The broker's address, the meter's
// name (empty: this PC's host name and the port's), the account with its password file, the CA
// file for mqtts://, QoS and Home Assistant discovery. "Publish" checks them as the command line
// does, reads the password file and keeps the settings (never the password) before it starts;
// what does not fit is said in the dialog, which stays open. Shown without holding the caller.
class PublishDialog : public QDialog {
    Q_OBJECT
public:
    // `port`: the meter's port ("COM 3"), for the default name.
    PublishDialog(UiServices& ui, const QString& port, bool publishing, QWidget* parent = nullptr);

    QLineEdit* url() const { return url_; }
    QLineEdit* meterId() const { return meterId_; }
    QLineEdit* user() const { return user_; }
    QLineEdit* passwordFile() const { return passwordFile_; }
    QLineEdit* caFile() const { return caFile_; }
    QComboBox* qos() const { return qos_; }
    QCheckBox* discovery() const { return discovery_; }
    QLineEdit* discoveryPrefix() const { return discoveryPrefix_; }
    QLabel* problem() const { return problem_; }

    // "Publish": checks, keeps and asks for publishing to start.
    void publishClicked();
    // "Stop publishing".
    void stopClicked();

signals:
    void publishRequested(const PublishSettings& settings);
    void stopRequested();

private:
    void browse(QLineEdit* field, const QString& caption, const QString& filter);
    PublishPrefs prefsShown() const;
    void tell(const QString& problem);

    UiServices& ui_;
    QString port_;
    QLineEdit* url_;
    QLineEdit* meterId_;
    QLineEdit* user_;
    QLineEdit* passwordFile_;
    QLineEdit* caFile_;
    QComboBox* qos_;
    QCheckBox* discovery_;
    QLineEdit* discoveryPrefix_;
    QLabel* problem_;
};
