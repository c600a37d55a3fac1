/*
 * Keeps the text of a code field in step with one entry of a local store. The first showing()
 * fills the field from the store, confirm() writes the normalised text back and emits open(), and
 * clear() empties both. Setters signal only on a real change, so repeated calls stay silent.
 */
#include "screens/screencode.h"

#include "config/logger.h"
#include "config/server.h"
#include "store/storenames.h"

namespace {
const QString KEY = QStringLiteral("code");
}

ScreenCode::ScreenCode(const QString &storeFolder, QObject *parent)
    : QObject(parent)
    , m_store(StoreNames::code(), storeFolder)
{}

QString ScreenCode::soCode() const
{
    return m_store.text(KEY);
}

QString ScreenCode::normalise(const QString &typed)
{
    // QString::toUpper maps by the Unicode tables alone, never by the locale.
    return typed.trimmed().toUpper();
}

void ScreenCode::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

QString ScreenCode::visibilityIcon() const
{
    return m_masked ? QStringLiteral("visibility-off") : QStringLiteral("visibility-on");
}

QString ScreenCode::secondAppButton() const
{
    return Server::SECOND_PLUMORA_APP_BUTTON == QLatin1String("none") ? QString()
                                                                      : Server::SECOND_PLUMORA_APP_BUTTON;
}

void ScreenCode::showing()
{
    if (m_built)
        return;
    // Set before the field is filled, so a later showing leaves what the user has typed alone.
    m_built = true;
    Logger::log(this, "initialize");
    const QString stored = soCode();
    if (!stored.isEmpty())
        setText(stored);
    setClearVisible(!stored.isEmpty());
    Q_EMIT builtChanged();
}

void ScreenCode::toggleVisibility()
{
    m_masked = !m_masked;
    Q_EMIT maskedChanged();
}

void ScreenCode::confirm()
{
    if (m_text.isEmpty())
        return;
    // Only the stored form is normalised, the field keeps the text as typed: " ab1 " is stored as
    // "AB1".
    const QString code = normalise(m_text);
    // A failed write is logged and does not hold back open().
    if (!m_store.setValue(KEY, code))
        Logger::log(this, "the catalogue code could not be stored");
    Q_EMIT open();
}

void ScreenCode::clear()
{
    if (!m_store.remove(KEY))
        Logger::log(this, "the catalogue code could not be removed");
    setText(QString());
    setClearVisible(false);
}

void ScreenCode::openSecondApp()
{
    Q_EMIT openUrlRequested(QUrl(Server::SECOND_PLUMORA_APP));
}

void ScreenCode::setClearVisible(bool visible)
{
    if (m_clearVisible == visible)
        return;
    m_clearVisible = visible;
    Q_EMIT clearVisibleChanged();
}
