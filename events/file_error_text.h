#pragma once

#include "events/rewrite.h"

#include <string>

namespace pc {

// Why a rewrite of the event file failed, in words for the user (UTF-8, no
// capital at the start and no full stop at the end), so that it can stand
// after "Не удалось … в файл memo.ini: ".
std::string FileErrorReason(const FileError &error);

} // namespace pc
