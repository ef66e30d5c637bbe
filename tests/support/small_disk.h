#pragma once

#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pc::test {

inline constexpr long kPage = 4096;

// A small tmpfs on a fresh folder, in a mount namespace of this process
// alone, so nothing outlives the test even when it dies.
class SmallDisk {
public:
    // `flags` as mount(2) takes them: MS_RDONLY for a read-only disk, no
    // MS_NODEV for one whose device nodes can be opened.
    bool mount(const std::string &options, QString &why, unsigned long flags = MS_NOSUID | MS_NODEV) {
        if (::geteuid() != 0) return why = "mounting a tmpfs needs root", false;
        if (::unshare(CLONE_NEWNS) != 0) return why = QString("unshare: %1").arg(strerror(errno)), false;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return why = QString("private mounts: %1").arg(strerror(errno)), false;
        if (::mount("tmpfs", root.c_str(), "tmpfs", flags, options.c_str()) != 0)
            return why = QString("mount tmpfs: %1").arg(strerror(errno)), false;
        mounted_ = true;
        return true;
    }
    // Makes the mounted disk read-only (or writable again).
    bool remount(unsigned long flags) {
        return ::mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | flags, nullptr) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(root.c_str(), MNT_DETACH);
    }

    QTemporaryDir dir;
    std::filesystem::path root = dir.path().toStdString();

private:
    bool mounted_ = false;
};

// Fills the disk with one file, then gives back `pages` pages of it; the
// pages free afterwards.
inline long LeaveFreePages(const std::filesystem::path &filler, long pages) {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    static const std::string block(kPage, 'x');
    long written = 0;
    while (::write(fd, block.data(), block.size()) == kPage) ++written;
    [[maybe_unused]] const int truncated = ::ftruncate(fd, std::max(0L, written - pages) * kPage);
    ::close(fd);
    struct statvfs st {};
    ::statvfs(filler.parent_path().c_str(), &st);
    return long(st.f_bavail);
}

} // namespace pc::test
