/*
 * Shows the downloaded lessons handed over in m_data, opens one by row, id or name, and deletes
 * one or all after a confirmation. forget() arms the build and showing() uses it up, so the list
 * is not rebuilt each time the screen reappears. A delete request only notes what is pending;
 * confirm() collects the records and deleteLessons() removes files, table rows and list rows. The
 * raised deleteStatus makes the catalogue screen read its rows again.
 */
#include "screens/screendownloadedquestionlist.h"

#include "config/texts.h"
#include "download/lessonfiles.h"
#include "store/qordatabase.h"

ScreenDownloadedQuestionList::ScreenDownloadedQuestionList(QORDatabase *db, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_model(new DownloadedQuestionModel(this))
    , m_search(new QORAutoComplete(this))
{
    connect(m_search, &QORAutoComplete::popupClosed, this, &ScreenDownloadedQuestionList::openByName);
}

ScreenDownloadedQuestionList::~ScreenDownloadedQuestionList() = default;

void ScreenDownloadedQuestionList::showing()
{
    if (!m_buildArmed)
        return;
    m_buildArmed = false;
    build();
}

void ScreenDownloadedQuestionList::build()
{
    const QString title =
        m_data.value(QStringLiteral("parent")).toMap().value(QStringLiteral("nm")).toString();
    if (title != m_title) {
        m_title = title;
        Q_EMIT titleChanged();
    }
    deleteStatus = false;
    m_search->setText(QString());
    QJsonArray rows;
    for (const QVariant &value : m_data.value(QStringLiteral("list")).toList()) {
        QJsonObject row = QJsonObject::fromVariantMap(value.toMap());
        // An entry that is no map, or an empty one, becomes an empty object and gets no row.
        if (row.isEmpty())
            continue;
        // The lesson's files lie in storage.
        row.insert(QLatin1String("status"), true);
        rows.append(row);
    }
    m_model->setRecords(rows);
    m_search->setSource(m_model->names());
}

void ScreenDownloadedQuestionList::select(int row)
{
    // play() passes on whatever rowOf() finds, so the range is checked here; a row outside it
    // opens nothing but still clears the selection.
    if (row >= 0 && row < m_model->rowCount())
        Q_EMIT open(m_model->records(), row);
    Q_EMIT selectionCleared();
}

void ScreenDownloadedQuestionList::play(const QVariant &questionId)
{
    select(m_model->rowOf(questionId));
}

void ScreenDownloadedQuestionList::openByName()
{
    const QString text = m_search->text();
    if (text.isEmpty())
        return;
    const int row = int(m_model->names().indexOf(text));
    if (row >= 0)
        select(row);
}

void ScreenDownloadedQuestionList::deleteRow(int row)
{
    const QJsonObject record = m_model->record(row);
    if (record.isEmpty())
        return;
    m_pending = Pending::One;
    // The record is kept instead of its row number, and deleteLessons() looks the row up again
    // when the answer has come.
    m_pendingRecord = record;
    Q_EMIT confirmRequested(Texts::DOWNLOAD_DELETE);
}

void ScreenDownloadedQuestionList::deleteAll()
{
    if (m_model->rowCount() == 0)
        return;
    m_pending = Pending::All;
    Q_EMIT confirmRequested(Texts::DOWNLOAD_DELETE_ALL);
}

void ScreenDownloadedQuestionList::confirm(bool yes)
{
    const Pending pending = m_pending;
    // Cleared before anything else happens, so a repeated answer finds nothing pending and deletes
    // nothing.
    m_pending = Pending::None;
    if (!yes || pending == Pending::None)
        return;
    // The records are copied out first, because removing rows while walking the model would shift
    // the rows still to come.
    QList<QJsonObject> records;
    if (pending == Pending::One) {
        records.append(m_pendingRecord);
    } else {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const QJsonObject r = m_model->record(row);
            if (r.value(QLatin1String("status")) == QJsonValue(true))
                records.append(r);
        }
    }
    deleteLessons(records);
}

// Each lesson's files go, except those another stored lesson still names; its rows go after.
// Statements run in start order, so a later lesson's file check already sees the earlier rows gone.
void ScreenDownloadedQuestionList::deleteLessons(const QList<QJsonObject> &records)
{
    deleteStatus = true;
    for (const QJsonObject &wanted : records) {
        const QVariant stored = QORDatabase::idValue(wanted.value(QLatin1String("id")));
        // Rows an older version stored for ids that are no number all hold id 0: such a row is
        // singled out by all its columns, so deleting one keeps the others and their files.
        const bool sharedZero = stored == QVariant(qint64(0));
        // Looked up anew for each record, since every removal moves the later rows up: with row 0
        // gone, row 1 becomes row 0. A record no longer in the list stays at -1 and is skipped.
        int row = -1;
        for (int r = 0; sharedZero && r < m_model->rowCount(); ++r) {
            if (LessonFiles::sameRow(m_model->record(r).toVariantMap(), wanted.toVariantMap())) {
                row = r;
                break;
            }
        }
        if (!sharedZero)
            row = m_model->rowOf(wanted.value(QLatin1String("id")).toVariant());
        if (row < 0)
            continue;
        const QJsonObject record = m_model->record(row);
        const QVariantMap columns = record.toVariantMap();
        // Runs while this lesson is still in the table, so the lesson is named along with its
        // files: by its id, or by all its columns when the id is 0.
        LessonFiles::removeUnshared(m_db, LessonFiles::storedNamesOf(columns),
                                    sharedZero ? QVariant(columns) : stored);
        m_model->setStatus(row, false);
        if (sharedZero)
            m_db->delete_row(columns);
        else
            m_db->delete_data(stored);
        m_model->removeRow(row);
    }
    // openByName() uses an index in the names as a row, so the names must follow the shortened
    // list.
    m_search->setSource(m_model->names());
    // With no lesson left the screen closes itself.
    if (m_model->rowCount() == 0)
        back();
}

void ScreenDownloadedQuestionList::openInfo()
{
    Q_EMIT openInfoRequested();
}

void ScreenDownloadedQuestionList::back()
{
    Q_EMIT complete();
    forget();
}

// Also drops an open question, so an answer that comes after leaving deletes nothing.
void ScreenDownloadedQuestionList::forget()
{
    m_model->clear();
    m_search->clearSource();
    m_pending = Pending::None;
    m_buildArmed = true;
}
