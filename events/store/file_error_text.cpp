/*
 * Turns the store's error codes and read statuses into Russian text for the user. FileErrorReason
 * holds the wording for codes; the rewrite text and the read texts that carry a code go through
 * it, the latter under the operation "read". The other read texts are chosen by status alone. The
 * functions keep no state, but LeftJournalText looks at the file system to resolve the path it is
 * given.
 */
#include "events/store/file_error_text.h"

#include "events/store/file_lock.h"
#include "events/store/rewrite_journal.h"

#include <cerrno>
#include <cstddef>

namespace pc {

namespace {

// "1 000 000": groups of three digits set apart by spaces, as Russian text writes them.
std::string GroupedDigits(std::size_t number) {
    std::string digits = std::to_string(number);
    // Works from the right so that earlier insertions don't shift the places still to come:
    // 1000000 has seven digits, so k is 4 ("1000 000"), then 1 ("1 000 000"), then -2 and the loop
    // ends. The index is signed because a number of one or two digits starts below zero; three
    // digits start at 0, which gets no leading space.
    for (auto k = static_cast<std::ptrdiff_t>(digits.size()) - 3; k > 0; k -= 3)
        digits.insert(static_cast<std::size_t>(k), 1, ' ');
    return digits;
}

} // namespace

std::string FileErrorReason(const FileError &error) {
    const std::string &operation = error.operation;
    // The operation is free text matched by its words, so rewording it where the error is made can
    // change the phrase chosen here.
    const bool aboutTemp = operation.find("temp.ini") != std::string::npos;
    // A command's output (an export, a PDF) rather than the calendar itself.
    const bool aboutOutput = operation.find("output") != std::string::npos;
    // The store's own codes and errno values share this switch, so their numbers must all differ.
    // On Linux EAGAIN equals EWOULDBLOCK and ENOTSUP equals EOPNOTSUPP: a case for either twin
    // would not compile.
    switch (error.code) {
    case 0:
        if (operation == "encode") return "в тексте есть знаки, которых не может хранить кодировка файла";
        return "непредвиденная ошибка";
    case kChangedMeanwhile: return "событие тем временем изменено или удалено другой программой";
    case kCutWritePending:
        return "запись в файл была прервана и ещё не откачена, а её журнал или копию сейчас не прочитать; запустите "
               "окно календаря один раз от имени пользователя, который может менять этот файл";
    case kCopyOfAnotherFile:
        return "временный файл temp.ini хранит копию другого файла событий, запись в который прервана; сначала "
               "откройте календарь с тем файлом";
    case kCutElsewhere:
        return "запись в этот файл через другое его имя (жёсткую ссылку или подключение в другой папке) прервана, и "
               "он остался недописанным; запустите окно календаря один раз в той папке, и оно восстановит файл";
    case EBUSY:
        // A command's output may be a device; memo.ini is busy when a file is mounted on its name.
        if (aboutOutput) return "файл или устройство заняты";
        return "файл занят системой: на его место смонтирован другой файл или диск";
    // ResolveEventFile sets this code for a link in a sticky, world-writable folder when the link
    // belongs neither to the folder's owner nor to the user running the program.
    case kUntrustedLink:
        return "это символическая ссылка другого пользователя в общей папке, и программа по ней не переходит";
    case ENOSPC:
    case EDQUOT: return "на диске не хватает места";
    case EROFS: return "папка или диск доступны только для чтения";
    case EACCES:
    case EPERM: return "нет прав доступа к файлу или его папке";
    // A lock wait that runs out ends with this code. The division drops the remainder, so a limit
    // that is not whole seconds would be told too short: 2500 ms would read as 2.
    case EWOULDBLOCK:
        return "файл занят другой программой и не освободился за " + std::to_string(kLockWaitMilliseconds / 1000) +
               " с";
    case EFBIG:
        // Must come before the aboutOutput test, which this operation passes too, as its name
        // contains "output".
        if (operation == "keep old output")
            return "прежнее содержимое файла слишком велико, чтобы сберечь его на случай сбоя";
        if (aboutOutput) return "файл стал бы больше, чем позволяют диск или система";
        if (operation.starts_with("read")) return "файл слишком велик для календаря";
        return "файл стал бы слишком велик для календаря";
    case EIO: return "ошибка чтения или записи на диске";
    case ENOENT:
        // Nothing to write into is missing: the folder it goes in is.
        if (aboutOutput) return "нет папки, в которой он должен лежать";
        return "файл не найден";
    case ENOTDIR:
        if (aboutOutput) return "в пути к нему стоит файл на месте папки";
        return "файл не найден";
    case EISDIR:
        // The rewrite's scratch copy is in the way, not the calendar itself.
        if (aboutTemp) return "на месте временного файла temp.ini стоит папка";
        if (aboutOutput) return "это папка, а не файл";
        return "это не обычный файл";
    case ENOTEMPTY: return "на этом месте стоит папка с файлами";
    case EEXIST: return "файл с таким именем уже есть";
    case EINVAL:
        // The read's word for a device, socket or pipe of that name.
        if (operation.starts_with("read")) return "это не обычный файл";
        if (aboutOutput) return "устройство не принимает такую запись";
        // Any other EINVAL leaves the switch for the closing phrase, which gives the bare number,
        // 22 on Linux.
        break;
    case EBADF:
        if (operation.find("standard output") != std::string::npos) return "стандартный вывод закрыт";
        if (operation.find("standard input") != std::string::npos) return "стандартный ввод закрыт";
        break;
    case EPIPE: return "программа, которая читала вывод, закрыла его раньше конца";
    case ENXIO: return "устройство или сокет не принимают запись в файл";
    case ENODEV: return "устройство недоступно";
    case ETXTBSY: return "файл занят: это запущенная программа";
    case ELOOP: return "символические ссылки идут по кругу или их слишком много";
    case EXDEV: return "файл и его новая копия оказались на разных дисках";
    case EMLINK: return "у файла или папки слишком много ссылок";
    case EOPNOTSUPP: return "файловая система этого не позволяет";
    case ESTALE: return "файл на сетевом диске больше недоступен";
    case ETIMEDOUT: return "сетевой диск не ответил вовремя";
    case ENOMEM: return "не хватает памяти";
    case EMFILE:
    case ENFILE: return "открыто слишком много файлов";
    case ENAMETOOLONG: return "слишком длинный путь к файлу";
    default: break;
    }
    return "непредвиденная ошибка системы (код " + std::to_string(error.code) + ")";
}

// Without a default case, a compiler that checks switches over enums can point out a status added
// later. Ok has no reason to give and falls to the general phrase.
std::string ReadStatusReason(ReadStatus status) {
    switch (status) {
    case ReadStatus::Ok: break;
    case ReadStatus::Missing: return "файла нет";
    case ReadStatus::NotAFile: return "это не обычный файл";
    case ReadStatus::Unreadable: return "файл не читается";
    case ReadStatus::TooLarge:
    case ReadStatus::TooManyLines: return "файл слишком велик для календаря";
    case ReadStatus::UntrustedLink: return "это символическая ссылка другого пользователя в общей папке";
    }
    return "непредвиденная ошибка";
}

std::string ReadStatusReason(const EventFile &content) {
    // Tested ahead of the status, which has no value of its own for a cut write.
    if (content.Error() == kCutWritePending) return FileErrorReason({"read", kCutWritePending});
    return ReadStatusReason(content.Status());
}

std::string ReadErrorReason(const EventFile &content) {
    // A zero must not be passed on: FileErrorReason takes it for a fault of the content, so a read
    // without a code is told as an input/output error.
    int code = content.Error() != 0 ? content.Error() : EIO;
    // The status overrides whatever code the read carries.
    if (content.Status() == ReadStatus::UntrustedLink) code = kUntrustedLink;
    return FileErrorReason({"read", code});
}

std::string RewriteFailureText(const std::string &what, const std::string &fileName, const FileError &error) {
    // The reason comes without a full stop, so it is added here. The last sentence follows
    // whatever the code is, so call this just for a rewrite that left the file untouched.
    return "Не удалось " + what + " в файл " + fileName + ": " + FileErrorReason(error) + ". Файл оставлен как был.";
}

std::string ReadFailureText(ReadStatus status, const std::string &fileName, int error) {
    // Not read for fear of showing it half written: what to do about it.
    if (status == ReadStatus::Unreadable && (error == kCutWritePending || error == kCutElsewhere))
        return "Файл " + fileName + " не прочитан: " + FileErrorReason({"read", error}) +
               ". Календарь показан без событий.";
    // Ok gives an empty string, so a caller can take empty to mean there is nothing to tell.
    switch (status) {
    case ReadStatus::Ok: return {};
    case ReadStatus::UntrustedLink:
        // Another user could point it at any file of ours.
        return "Файл " + fileName +
               " — символическая ссылка другого пользователя в общей папке. Программа по такой ссылке не переходит "
               "и ничего в файл не записывает. Календарь показан без событий.";
    case ReadStatus::TooLarge:
        // Whole megabytes: a limit that is not a multiple of 1024 * 1024 would be shown rounded
        // down.
        return "Файл " + fileName + " слишком велик для календаря (больше " +
               std::to_string(kMaxEventFileBytes / (1024 * 1024)) +
               " МБ) и не прочитан. Календарь показан без событий.";
    case ReadStatus::TooManyLines:
        return "Файл " + fileName + " слишком велик для календаря (больше " + GroupedDigits(kMaxEventFileLines) +
               " строк) и не прочитан. Календарь показан без событий.";
    // These three share the sentence after the switch, which names no cause; apart from the two
    // cut-write codes handled above, the error number is not used.
    case ReadStatus::Missing:
    case ReadStatus::NotAFile:
    case ReadStatus::Unreadable: break;
    }
    return "Не удаётся открыть или создать файл " + fileName + ". Календарь показан без событий.";
}

std::string LeftJournalText(const std::filesystem::path &memoPath) {
    // The journal's name comes from the resolved target, so for a symbolic link it can differ from
    // what the given path suggests, while the message names the path as given. When resolving
    // fails, the target still holds the given path, so a name can be formed all the same.
    const std::string journalName = JournalPath(ResolveEventFile(memoPath)).filename().string();
    return "Рядом с файлом " + memoPath.string() + " лежит журнал прерванной записи " + journalName +
           ", который к этому файлу не подходит: он от другого файла (например, скопирован вместе с папкой), его "
           "записал пользователь, которому нельзя менять этот файл, или он не сходится с тем, что в файле. Программа "
           "ничего по нему не делает и оставляет его как есть.";
}

} // namespace pc
