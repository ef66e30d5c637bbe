#pragma once

#include <string>

namespace pc {

// Why a write of the store failed. Apart from the rewrite, so that the
// reader and the journal name these codes without depending on it.
struct FileError {
    std::string operation; // what failed, e.g. "rename"
    int code = 0;          // errno, one of the codes below, kUntrustedLink, or 0 for a fault of the content
};

// Beside errno values: the change's `applies` refused the current content.
inline constexpr int kChangedMeanwhile = -1;
// A write into the file was cut and cannot be put right now (its journal or
// copy cannot be read, or the file not written back): nothing is written over it.
inline constexpr int kCutWritePending = -3;
// The guarded copy's name is taken by the copy that another event file's
// journal keeps: it is neither removed nor overwritten.
inline constexpr int kCopyOfAnotherFile = -4;
// The file has other names, and a write into it through one of them was cut:
// it is half written until a program of that name's folder puts it right.
inline constexpr int kCutElsewhere = -5;

} // namespace pc
