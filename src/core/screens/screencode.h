#pragma once

#include "store/localstore.h"

#include <QObject>
#include <QString>
#include <QUrl>

// The catalogue code entry: the code the user types is stored (store "_soCode", key "code",
// trimmed and in upper case) and sent with every source_list request; the content service chooses
// by it what the catalogue lists. The screen checks nothing itself. The view lays it out and
// forwards input; the field's text lives here, so it survives the trips to the source list.
class ScreenCode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool masked READ masked NOTIFY maskedChanged)
    Q_PROPERTY(QString visibilityIcon READ visibilityIcon NOTIFY maskedChanged)
    Q_PROPERTY(bool clearVisible READ clearVisible NOTIFY clearVisibleChanged)
    Q_PROPERTY(QString secondAppButton READ secondAppButton NOTIFY builtChanged)
public:
    // storeFolder: where the local stores lie; empty for the app's data folder.
    explicit ScreenCode(const QString &storeFolder = QString(), QObject *parent = nullptr);

    // The stored catalogue code; empty when none is stored.
    QString soCode() const;
    // What a typed code is stored as: white space trimmed from both ends, upper case by the
    // locale-independent Unicode mapping (i and ı both become I).
    static QString normalise(const QString &typed);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool masked() const { return m_masked; }
    QString visibilityIcon() const;
    bool clearVisible() const { return m_clearVisible; }
    // The second-app button's label; empty for no button.
    QString secondAppButton() const;
    bool isBuilt() const { return m_built; }

    // The screen starts to be shown: the first time, the field takes the stored code and the clear
    // button shows when there is one.
    Q_INVOKABLE void showing();
    Q_INVOKABLE void toggleVisibility();
    // "Uygulamaya Giriş Yap": stores the code and opens the source list.
    Q_INVOKABLE void confirm();
    // "Kodu Temizle": removes the stored code and empties the field.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void openSecondApp();

Q_SIGNALS:
    void open();
    void openUrlRequested(const QUrl &url);

    void textChanged();
    void maskedChanged();
    void clearVisibleChanged();
    void builtChanged();

private:
    void setClearVisible(bool visible);

    LocalStore m_store;
    QString m_text;
    bool m_masked = true;
    bool m_clearVisible = false;
    bool m_built = false;
};
