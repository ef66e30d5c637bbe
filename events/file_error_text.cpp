/*
 * Turns the code of a failed rewrite, either an errno value or one of the program's own, into a
 * phrase for the user. Where one code has several causes, the text of the failed operation decides
 * between them, so the comparisons here depend on the wording the rewrite puts into that text. A
 * code without a phrase gets a general one that shows its number.
 */
#include "events/file_error_text.h"

#include "events/file_lock.h"

#include <cerrno>

namespace pc {

std::string FileErrorReason(const FileError &error) {
    const std::string &operation = error.operation;
    const bool aboutTemp = operation.find("temp.ini") != std::string::npos;
    switch (error.code) {
    // No system call failed: the rewrite reports 0 with "encode" when the new lines cannot be
    // encoded.
    case 0:
        if (operation == "encode") return "в тексте есть знаки, которых не может хранить кодировка файла";
        return "непредвиденная ошибка";
    case kChangedMeanwhile: return "событие тем временем изменено или удалено другой программой";
    case kUntrustedLink:
        return "это символическая ссылка другого пользователя в общей папке, и программа по ней не переходит";
    case ENOSPC:
    case EDQUOT: return "на диске не хватает места";
    case EROFS: return "папка или диск доступны только для чтения";
    case EACCES:
    case EPERM: return "нет прав доступа к файлу или его папке";
    case EWOULDBLOCK:
        // Integer division gives whole seconds: 3000 ms reads as 3, but a wait below one second
        // would read as 0.
        return "файл занят другой программой и не освободился за " + std::to_string(kLockWaitMilliseconds / 1000) +
               " с";
    case EFBIG:
        if (operation.starts_with("read")) return "файл слишком велик для календаря";
        return "файл стал бы слишком велик для календаря";
    case EIO: return "ошибка чтения или записи на диске";
    case ENOENT:
    case ENOTDIR: return "файл не найден";
    case EISDIR:
        // The rewrite's scratch copy is in the way, not the calendar itself.
        if (aboutTemp) return "на месте временного файла temp.ini стоит папка";
        return "это не обычный файл";
    case EINVAL:
        // The read's word for a device, socket or pipe of that name.
        if (operation.starts_with("read")) return "это не обычный файл";
        break;
    case ENOMEM: return "не хватает памяти";
    case EMFILE:
    case ENFILE: return "открыто слишком много файлов";
    case ENAMETOOLONG: return "слишком длинный путь к файлу";
    default: break;
    }
    return "непредвиденная ошибка системы (код " + std::to_string(error.code) + ")";
}

} // namespace pc
