#pragma once

#include "events/store/event_file.h"
#include "events/store/rewrite.h"

#include <filesystem>
#include <string>

namespace pc {

// Why a rewrite of the event file failed, in words for the user (UTF-8, no
// capital at the start and no full stop at the end), so that it can stand
// after "Не удалось … в файл memo.ini: ".
std::string FileErrorReason(const FileError &error);

// What the user is told when a rewrite failed: "Не удалось <what> в файл
// <fileName>: <reason>. Файл оставлен как был."
std::string RewriteFailureText(const std::string &what, const std::string &fileName, const FileError &error);

// Why the file was not read (any status but Ok), in the short words of the
// file commands: "Не удалось прочитать <file>: <reason>."
std::string ReadStatusReason(ReadStatus status);
// The same for a read that was made: a cut write waiting for its repair is
// told as such.
std::string ReadStatusReason(const EventFile &content);
// Why the file was not read, in the words of a failed rewrite
// (FileErrorReason), as the terminal commands tell it.
std::string ReadErrorReason(const EventFile &content);

// What the start-up tells when the event file was not read (any status but
// Ok): why, and that the calendar is shown without events. `error`, the
// read's, tells a cut write waiting for its repair from other failures.
std::string ReadFailureText(ReadStatus status, const std::string &fileName, int error = 0);

// What the user is told, once, of a journal beside the file that is not its
// own or does not match it (JournalFinding::Left): that nothing is done with it.
std::string LeftJournalText(const std::filesystem::path &memoPath);

} // namespace pc
