/*
 * Pins the Russian wording that users see when an event file cannot be read or rewritten. No
 * failure is provoked here: hand-written pairs of operation and code, or of read status and error,
 * go to the text functions and the whole result is compared. Two of the tests are tables: Qt Test
 * runs a slot ending in _data once to fill the rows, then runs the slot of the same name once per
 * row. The remaining test checks one complete sentence around a reason. The tests share no state,
 * so they can run in any order or alone.
 */
#include "events/store/file_error_text.h"
#include "events/store/file_lock.h"
#include "events/store/rewrite.h"

#include <QtTest>

#include <cerrno>

using namespace pc;

// Qt Test finds the private slots through the meta-object and runs them in the order they are
// declared, leaving out those whose names end in _data.
class TestFileErrorText : public QObject {
    Q_OBJECT

private slots:
    // Each failure a rewrite reports, as RewriteEventFile names its step.
    // One row of cases a line, as the table reads.
    // clang-format off
    void reasonPerError_data() {
        // Each row streams its values in the order of these columns and with their types. The
        // string literals become QString through UTF-8, so this source must stay in UTF-8.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        // ENOSPC and EDQUOT must read alike, so the two rows share one expected string.
        const QString full = "на диске не хватает места";
        QTest::newRow("disk full") << "write new memo.ini" << ENOSPC << full;
        QTest::newRow("quota") << "write temp.ini" << EDQUOT << full;
        QTest::newRow("read-only disk") << "create new memo.ini" << EROFS << "папка или диск доступны только для чтения";
        const QString denied = "нет прав доступа к файлу или его папке";
        QTest::newRow("no permission") << "access memo.ini" << EACCES << denied;
        QTest::newRow("not permitted") << "fchmod new memo.ini" << EPERM << denied;
        // The 3 с is spelled out in the expected text, so changing the wait named in the message
        // means changing this row too.
        QTest::newRow("lock held") << "lock memo.ini" << EWOULDBLOCK
                                   << "файл занят другой программой и не освободился за 3 с";
        QTest::newRow("changed meanwhile") << "changed meanwhile" << kChangedMeanwhile
                                           << "событие тем временем изменено или удалено другой программой";
        QTest::newRow("untrusted link")
            << "resolve memo.ini" << kUntrustedLink
            << "это символическая ссылка другого пользователя в общей папке, и программа по ней не переходит";
        // EFBIG alone does not settle the wording; the operation does. The step "new memo.ini too
        // large" speaks of a file that would grow too large, while "read memo.ini" in the next row
        // speaks of one that already is. The output rows below give EFBIG two more meanings.
        QTest::newRow("would grow too large") << "new memo.ini too large" << EFBIG
                                              << "файл стал бы слишком велик для календаря";
        QTest::newRow("already too large") << "read memo.ini" << EFBIG << "файл слишком велик для календаря";
        QTest::newRow("I/O error") << "fsync new memo.ini" << EIO << "ошибка чтения или записи на диске";
        // While memo.ini is read, ENOENT and ENOTDIR both mean that there is no file. For a
        // command's output the same two codes are told apart further down.
        QTest::newRow("missing") << "read memo.ini" << ENOENT << "файл не найден";
        QTest::newRow("folder on the way") << "read memo.ini" << ENOTDIR << "файл не найден";
        QTest::newRow("a folder") << "read memo.ini" << EISDIR << "это не обычный файл";
        // EINVAL is explained only next to an operation that gives it a meaning: reading memo.ini
        // here, writing output below. With "rename new memo.ini" it falls back to the
        // unexpected-error text with the number.
        QTest::newRow("a pipe") << "read memo.ini" << EINVAL << "это не обычный файл";
        // The same EISDIR as in the row "a folder", but the operation names temp.ini, so the text
        // must name the temporary file and not memo.ini.
        QTest::newRow("a folder named temp.ini") << "create temp.ini" << EISDIR
                                                 << "на месте временного файла temp.ini стоит папка";
        QTest::newRow("a cut write that cannot be rolled back now")
            << "recover memo.ini" << kCutWritePending
            << "запись в файл была прервана и ещё не откачена, а её журнал или копию сейчас не прочитать; запустите "
               "окно календаря один раз от имени пользователя, который может менять этот файл";
        QTest::newRow("temp.ini kept by another file's journal")
            << "create temp.ini" << kCopyOfAnotherFile
            << "временный файл temp.ini хранит копию другого файла событий, запись в который прервана; сначала "
               "откройте календарь с тем файлом";
        QTest::newRow("cut through another name")
            << "read memo.ini" << kCutElsewhere
            << "запись в этот файл через другое его имя (жёсткую ссылку или подключение в другой папке) прервана, и "
               "он остался недописанным; запустите окно календаря один раз в той папке, и оно восстановит файл";
        // EBUSY from the final rename is read as a mount on the file's name. In the row "busy",
        // under "open output", the same code gives a more general text.
        QTest::newRow("mounted on its name") << "rename new memo.ini" << EBUSY
                                             << "файл занят системой: на его место смонтирован другой файл или диск";
        // Code 0 means that no system error is involved, so the operation "encode" alone must
        // select the reason.
        QTest::newRow("encoding") << "encode" << 0
                                  << "в тексте есть знаки, которых не может хранить кодировка файла";
        QTest::newRow("no memory") << "read memo.ini" << ENOMEM << "не хватает памяти";
        QTest::newRow("too many files") << "create new memo.ini" << EMFILE << "открыто слишком много файлов";
        QTest::newRow("long path") << "read memo.ini" << ENAMETOOLONG << "слишком длинный путь к файлу";
        // No claim about the file when the code says nothing about it.
        QTest::newRow("other invalid argument") << "rename new memo.ini" << EINVAL
                                                << QString("непредвиденная ошибка системы (код %1)").arg(EINVAL);
        // The number comes from the platform's own constant through arg(), so the row holds
        // wherever ECHILD is defined. On Linux it is 10, and the text ends in "(код 10)".
        QTest::newRow("unknown errno") << "rename new memo.ini" << ECHILD
                                       << QString("непредвиденная ошибка системы (код %1)").arg(ECHILD);
        // A command's output: what stands at the path, or the stream, is named.
        QTest::newRow("output is a folder") << "resolve output" << EISDIR << "это папка, а не файл";
        QTest::newRow("output's folder missing") << "create output" << ENOENT << "нет папки, в которой он должен лежать";
        QTest::newRow("output under a file") << "resolve output" << ENOTDIR << "в пути к нему стоит файл на месте папки";
        QTest::newRow("output grows too large") << "write output" << EFBIG
                                                << "файл стал бы больше, чем позволяют диск или система";
        QTest::newRow("old output too large to keep") << "keep old output" << EFBIG
            << "прежнее содержимое файла слишком велико, чтобы сберечь его на случай сбоя";
        QTest::newRow("device refuses the write") << "write output" << EINVAL << "устройство не принимает такую запись";
        // EBADF is blamed on a closed stream only when the operation names that stream. Closing
        // new memo.ini with the same code gives the unexpected-error text, as a later row checks.
        QTest::newRow("standard output closed") << "write standard output" << EBADF << "стандартный вывод закрыт";
        QTest::newRow("standard input closed") << "read standard input" << EBADF << "стандартный ввод закрыт";
        QTest::newRow("reader gone") << "write standard output" << EPIPE
                                     << "программа, которая читала вывод, закрыла его раньше конца";
        QTest::newRow("a socket") << "open output" << ENXIO << "устройство или сокет не принимают запись в файл";
        QTest::newRow("no device") << "open output" << ENODEV << "устройство недоступно";
        QTest::newRow("busy") << "open output" << EBUSY << "файл или устройство заняты";
        QTest::newRow("running program") << "open output" << ETXTBSY << "файл занят: это запущенная программа";
        QTest::newRow("link loop") << "resolve output" << ELOOP << "символические ссылки идут по кругу или их слишком много";
        QTest::newRow("folder with files in the way") << "rename output" << ENOTEMPTY << "на этом месте стоит папка с файлами";
        QTest::newRow("name taken") << "create output" << EEXIST << "файл с таким именем уже есть";
        QTest::newRow("other disk") << "rename output" << EXDEV << "файл и его новая копия оказались на разных дисках";
        QTest::newRow("too many links") << "create output" << EMLINK << "у файла или папки слишком много ссылок";
        QTest::newRow("not supported") << "fsync output" << EOPNOTSUPP << "файловая система этого не позволяет";
        QTest::newRow("stale network file") << "write output" << ESTALE << "файл на сетевом диске больше недоступен";
        QTest::newRow("network timeout") << "write output" << ETIMEDOUT << "сетевой диск не ответил вовремя";
        QTest::newRow("closed descriptor elsewhere") << "close new memo.ini" << EBADF
                                                     << QString("непредвиденная ошибка системы (код %1)").arg(EBADF);
        // Neither the operation nor the code is known, so the text stays general and shows no
        // number, since "код 0" would tell the user nothing.
        QTest::newRow("unknown content fault") << "something" << 0 << "непредвиденная ошибка";
    }
    // clang-format on
    void reasonPerError() {
        QFETCH(QString, operation);
        QFETCH(int, code);
        QFETCH(QString, reason);
        // Both conversions go through UTF-8, so the Cyrillic text survives the trip through
        // std::string unchanged.
        QCOMPARE(QString::fromStdString(FileErrorReason({operation.toStdString(), code})), reason);
    }

    // The reason stands inside the sentence as it is, capital and stop outside it.
    void rewriteFailureSentence() {
        // The action follows "Не удалось", the file name follows "в файл", and the reason for
        // ENOSPC follows the colon. The closing sentence tells the user that the old content is
        // still there.
        QCOMPARE(
            QString::fromStdString(RewriteFailureText("сохранить событие", "memo.ini", {"write temp.ini", ENOSPC})),
            QStringLiteral("Не удалось сохранить событие в файл memo.ini: на диске не хватает места. Файл "
                           "оставлен как был."));
    }

    // Each way the start-up read can fail, told in full; the limits are the
    // reader's own, the line count grouped as Russian text writes numbers.
    void readFailurePerStatus_data() {
        // The status travels as an int, so the table needs no metatype for ReadStatus; the test
        // slot casts it back.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("error");
        // Three statuses share this sentence although their errors differ (ENOENT, EISDIR,
        // EACCES): for them the error must not show in the text.
        const QString cannotOpen = "Не удаётся открыть или создать файл memo.ini. Календарь показан без событий.";
        QTest::newRow("missing") << int(ReadStatus::Missing) << cannotOpen << ENOENT;
        QTest::newRow("not a file") << int(ReadStatus::NotAFile) << cannotOpen << EISDIR;
        QTest::newRow("unreadable") << int(ReadStatus::Unreadable) << cannotOpen << EACCES;
        // The status is the same as in the row above, but kCutElsewhere replaces the general
        // sentence. The middle part is the reason that the first table expects for this code, so a
        // change of that wording has to be made in both tables.
        QTest::newRow("cut through another name")
            << int(ReadStatus::Unreadable)
            << "Файл memo.ini не прочитан: запись в этот файл через другое его имя (жёсткую ссылку или подключение в "
               "другой папке) прервана, и он остался недописанным; запустите окно календаря один раз в той папке, и "
               "оно восстановит файл. Календарь показан без событий."
            << kCutElsewhere;
        QTest::newRow("too large") << int(ReadStatus::TooLarge)
                                   << "Файл memo.ini слишком велик для календаря (больше 16 МБ) и не прочитан. "
                                      "Календарь показан без событий."
                                   << EFBIG;
        // EFBIG comes with both size limits, so only the status can choose between 16 МБ and 1 000
        // 000 строк. The separators inside the number are compared character by character.
        QTest::newRow("too many lines") << int(ReadStatus::TooManyLines)
                                        << "Файл memo.ini слишком велик для календаря (больше 1 000 000 строк) и не "
                                           "прочитан. Календарь показан без событий."
                                        << EFBIG;
        // EACCES also appears in the row "unreadable"; here the status must win, so that the user
        // hears about the link and not about a file that cannot be opened.
        QTest::newRow("untrusted link") << int(ReadStatus::UntrustedLink)
                                        << "Файл memo.ini — символическая ссылка другого пользователя в общей папке. "
                                           "Программа по такой ссылке не переходит и ничего в файл не записывает. "
                                           "Календарь показан без событий."
                                        << EACCES;
    }
    void readFailurePerStatus() {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(int, error);
        QCOMPARE(QString::fromStdString(ReadFailureText(static_cast<ReadStatus>(status), "memo.ini", error)), text);
    }
};

// The generated main sets up no GUI, so the test runs without a display. The .moc include after it
// is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFileErrorText)
#include "test_file_error_text.moc"
