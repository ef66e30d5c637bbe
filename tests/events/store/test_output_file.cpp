/*
 * Runs the output writer against real files, links, FIFOs, devices and full disks, and checks what
 * is left on disk afterwards. Most tests build a small tree in a temporary folder or on a small
 * mounted disk, send bytes through Put, which resolves a path and writes to it, and then compare
 * content, metadata and the folder's entries with what was there before. Injected failures come
 * from FaultyFileOps, which is in force only while a ScopedFileOps lives. Cases that depend on
 * another user's rights run their write through WithoutPrivileges, and standard output is tested
 * in a child process. Cases that need root or a mount are skipped where these are not to be had.
 */
#include "events/store/output_file.h"

#include "events/store/file_lock.h"
#include "support/faulty_file_ops.h"
#include "support/file_helpers.h"
#include "support/small_disk.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <map>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace pc;
using namespace pc::test;
namespace fs = std::filesystem;

namespace {

// Owner and group given to files that must not belong to root. chown takes plain numbers, so no
// account of that number has to exist.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Differs from NewContent from its first byte on and is much shorter (30 bytes), so a half-done
// write equals neither of the two.
const std::string kOld = "the old content of the target\n";

// About 10 KB, so that cut writes (FaultyFileOps::writeChunk) come in many pieces.
std::string NewContent() {
    // Gives the same 11,490 bytes at each call, so tests may call it again to compare. The running
    // number makes each line unique: a piece that is lost, doubled or swapped changes the text.
    std::string text;
    for (int i = 0; i < 400; ++i) text += "BEGIN:VEVENT " + std::to_string(i) + " END:VEVENT\r\n";
    return text;
}

// Takes both steps a caller needs, finding where the path leads and then writing there. An empty
// result means success, and a failure to resolve must come out here too, as the refusal tests
// expect.
std::optional<FileError> Put(const fs::path &path, std::string_view bytes) {
    return WriteOutput(ResolveOutput(path), bytes);
}

struct stat Status(const fs::path &path) {
    // Zeroed first because the result of lstat is not checked: a missing path gives a status of
    // zeros. lstat does not follow links, so a symlink reports itself rather than its target.
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

// Every extended attribute, the ACL among them, by name.
std::map<std::string, std::string> Attributes(const fs::path &path) {
    std::map<std::string, std::string> attributes;
    std::string names(4096, '\0');
    // The kernel fills the buffer with names that each end in a NUL and returns their total
    // length. On failure, a list longer than 4096 bytes included, it returns -1, the loop is not
    // entered and the map stays empty.
    const ssize_t size = ::llistxattr(path.c_str(), names.data(), names.size());
    for (std::size_t start = 0; size > 0 && start < std::size_t(size);) {
        const std::string name = names.c_str() + start;
        // Steps over the name and its NUL: "user.origin" has 11 characters, so the next name
        // starts 12 bytes further on.
        start += name.size() + 1;
        std::string value(4096, '\0');
        const ssize_t length = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        // Cuts the value to its real length, since values may hold NUL bytes, as a binary ACL
        // does. An unreadable value is kept as an empty one under its name.
        value.resize(length < 0 ? 0 : std::size_t(length));
        attributes[name] = value;
    }
    return attributes;
}

// Each way a path can lead to where the bytes go.
enum class Target { NewFile, Regular, Symlink, LinkChain, Dangling, HardLink, Fifo, Device, InReadOnlyFolder };

// A reader of a FIFO, from its opening to its writer's close. It gives up
// after 10 s without a writer, so that a write that misses the FIFO fails
// the test instead of hanging it.
class FifoReader {
public:
    // Opens the reading end at once, without waiting for a writer, thanks to O_NONBLOCK. As this
    // happens in the constructor, a reader is already there when the code under test opens the
    // FIFO to write.
    explicit FifoReader(const fs::path &fifo)
        : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), thread_([this] {
              char buffer[4096];
              pollfd ready{fd_, POLLIN, 0};
              // Until a writer has come, Linux reports no hang-up on the FIFO.
              while (fd_ >= 0 && ::poll(&ready, 1, 10000) > 0) {
                  const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                  // A read of 0 means that the last writer has closed, which ends the loop. EAGAIN
                  // only means that nothing is there yet, so the loop polls again; other errors
                  // end it.
                  if (n <= 0 && !(n < 0 && errno == EAGAIN)) break;
                  if (n > 0) got_.append(buffer, size_t(n));
              }
              if (fd_ >= 0) ::close(fd_);
          }) {}
    // Waits for the writer's close or the timeout. Call it exactly once: a second join throws, and
    // destroying a thread that was not joined ends the program. The join also makes got_ fit to
    // read here without a lock.
    std::string Finish() {
        thread_.join();
        return got_;
    }

private:
    // The order of these members matters. They are initialized as declared, and the thread uses
    // fd_ and got_ as soon as it starts, so thread_ has to stay last.
    int fd_;
    std::string got_;
    std::thread thread_;
};

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills the table, and its
// namesake runs once for each row. A failed QVERIFY or QCOMPARE returns from the function it
// stands in, so what must be joined or closed has to be done before it.
class TestOutputFile : public QObject {
    Q_OBJECT

private slots:
    // The bytes reach what the path leads to, which keeps what it is: a link
    // stays a link, its target written; a hard link shares the content; a
    // FIFO or device is written into, not replaced; nothing else is left.
    void writesWhereThePathLeads_data() {
        // The enum travels as an int, a type that Qt's metatype system already knows, and is cast
        // back in the test.
        QTest::addColumn<int>("target");
        QTest::newRow("new file") << int(Target::NewFile);
        QTest::newRow("regular file") << int(Target::Regular);
        QTest::newRow("symlink") << int(Target::Symlink);
        QTest::newRow("chain of relative symlinks through a folder") << int(Target::LinkChain);
        QTest::newRow("dangling symlink") << int(Target::Dangling);
        QTest::newRow("second hard link") << int(Target::HardLink);
        QTest::newRow("FIFO") << int(Target::Fifo);
        QTest::newRow("character device") << int(Target::Device);
        QTest::newRow("writable file in a folder without rights") << int(Target::InReadOnlyFolder);
    }
    // The first switch builds the case and sets where to write, where the bytes must arrive and
    // which names may remain. The second checks what is particular to the kind of target, and the
    // content is compared last.
    void writesWhereThePathLeads() {
        QFETCH(int, target);
        const auto kind = Target(target);
        const std::string fresh = NewContent();
        SmallDisk disk; // device nodes only open off a nodev mount
        QString why;
        if ((kind == Target::Device || kind == Target::InReadOnlyFolder) && ::geteuid() != 0)
            QSKIP("needs root: a device node, or a folder closed to another user");
        if (kind == Target::Device && !disk.mount("size=1m", why, MS_NOSUID)) QSKIP(qPrintable(why));
        const fs::path f = disk.root;

        fs::path path = f / "out";    // what is written to
        fs::path content = f / "out"; // where the bytes must end up
        // Lists compare equal only in the same order, so each case names its entries in the order
        // Entries returns them. A leftover temporary sibling would show up as an extra name.
        QStringList names{"out"};     // the folder afterwards
        switch (kind) {
        case Target::NewFile: break;
        case Target::Regular:
            QVERIFY(WriteBytes(path, kOld));
            ::chmod(path.c_str(), 0604);
            break;
        case Target::Symlink:
        // Both cases make the same link and differ only in whether "real" exists beforehand. For
        // the dangling one, the write has to create the link's target.
        case Target::Dangling:
            if (kind == Target::Symlink) QVERIFY(WriteBytes(f / "real", kOld));
            fs::create_symlink("real", path);
            content = f / "real";
            names = QStringList{"out", "real"};
            break;
        case Target::LinkChain:
            fs::create_directory(f / "sub");
            QVERIFY(WriteBytes(f / "real", kOld));
            // A relative link counts from the folder that holds it: out leads to sub/next, whose
            // "../real" starts in sub and so ends at f/real. Taken from f instead, it would point
            // outside the test folder.
            fs::create_symlink("sub/next", path);
            fs::create_symlink("../real", f / "sub" / "next");
            content = f / "real";
            names = QStringList{"out", "real", "sub"};
            break;
        case Target::HardLink:
            QVERIFY(WriteBytes(path, kOld));
            fs::create_hard_link(path, f / "other");
            names = QStringList{"other", "out"};
            break;
        case Target::Fifo: QVERIFY(::mkfifo(path.c_str(), 0600) == 0); break;
        case Target::Device:
            path = content = f / "null";
            // Device 1, 3 is the null device on Linux. It keeps nothing that could be read back,
            // so this case later checks only the file type and the device number.
            QVERIFY(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0);
            names = QStringList{"null"};
            break;
        case Target::InReadOnlyFolder:
            // The file may be written by anyone, but its folder (0555) lets no ordinary user add
            // or rename entries. A temporary sibling is thus impossible and the file must be
            // written in place.
            fs::create_directory(f / "closed");
            path = content = f / "closed" / "out";
            QVERIFY(WriteBytes(path, kOld));
            ::chmod(path.c_str(), 0666);
            ::chmod((f / "closed").c_str(), 0555);
            names = QStringList{"closed"};
            break;
        }
        const struct stat before = Status(content);

        std::optional<FileError> error;
        std::string read;
        if (kind == Target::Fifo) {
            // The reader has to exist before Put opens the FIFO, and Finish may be called only
            // after Put has returned, as it waits for the writer to close.
            FifoReader reader(path);
            error = Put(path, fresh);
            read = reader.Finish();
        } else if (kind == Target::InReadOnlyFolder) {
            // Root may make files anywhere: the folder must stop another user.
            const int code = WithoutPrivileges(f, [&] {
                // The added 100 keeps a failure apart from the 0 of success, whatever its code.
                // EACCES (13) comes back as 113 and is turned into 13 again below.
                const auto failed = Put(path, fresh);
                return failed ? 100 + failed->code : 0;
            });
            if (code) error = FileError{"child", code - 100};
        } else {
            error = Put(path, fresh);
        }
        // The message looks into error only if there is one, since an empty optional must not be
        // dereferenced.
        QVERIFY2(!error, error ? qPrintable(QString("%1: %2").arg(error->operation.c_str()).arg(error->code)) : "");

        QCOMPARE(Entries(f), names);
        const struct stat after = Status(content);
        switch (kind) {
        // A FIFO and a device return early, before the content check at the end: opening a FIFO to
        // read would block without a writer, and the null device reads as empty.
        case Target::Fifo:
            QCOMPARE(read, fresh);
            QVERIFY(S_ISFIFO(after.st_mode));
            return;
        case Target::Device:
            QVERIFY(S_ISCHR(after.st_mode));
            QCOMPARE(after.st_rdev, before.st_rdev);
            return;
        case Target::NewFile: {
            // The umask can only be read by setting it, so it is set to 0 and put back at once.
            // With a umask of 022, a new file must have mode 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            QCOMPARE(int(after.st_mode & 07777), int(0666 & ~mask));
            break;
        }
        // 0604 is not what a new file gets under the common umasks (022 gives 0644), so finding it
        // here shows that the old mode was carried over.
        case Target::Regular: QCOMPARE(int(after.st_mode & 07777), 0604); break;
        case Target::HardLink:
        case Target::InReadOnlyFolder:
            // Written into the file itself: the other name shares it.
            QCOMPARE(after.st_ino, before.st_ino);
            if (kind == Target::HardLink) QCOMPARE(ReadBytes(f / "other"), fresh);
            break;
        case Target::Symlink:
        case Target::LinkChain:
        case Target::Dangling:
            // Looks at the path itself. A write that put a regular file in the link's place would
            // leave the right bytes under that name and still fail here.
            QVERIFY(fs::is_symlink(path));
            QVERIFY(S_ISREG(after.st_mode));
            break;
        }
        QCOMPARE(ReadBytes(content), fresh);
    }

    // What nothing can be written to is refused with its own errno, and the
    // folder and every file in it stay as they were.
    void refusesWhatCannotTakeIt_data() {
        // Each row names a path inside the tree that the test builds and the code that Put must
        // report for it.
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("code");
        QTest::newRow("a folder") << "folder" << EISDIR;
        QTest::newRow("a folder named with a slash") << "folder/" << EISDIR;
        QTest::newRow("a symlink to a folder") << "folder link" << EISDIR;
        QTest::newRow("a missing folder") << "missing/out" << ENOENT;
        QTest::newRow("a file where a folder must be") << "file/out" << ENOTDIR;
        QTest::newRow("a symlink loop") << "loop" << ELOOP;
        QTest::newRow("a write-protected file") << "protected" << EACCES;
        QTest::newRow("a new file in a folder without rights") << "closed/out" << EACCES;
        QTest::newRow("another user's link in a shared folder") << "shared/link" << kUntrustedLink;
    }
    // The whole tree is built for each row, not just the part the row names, so that damage to a
    // neighbouring file shows as well.
    void refusesWhatCannotTakeIt() {
        QFETCH(QString, what);
        QFETCH(int, code);
        QTemporaryDir dir;
        const fs::path f = dir.path().toStdString();
        fs::create_directory(f / "folder");
        fs::create_symlink("folder", f / "folder link");
        QVERIFY(WriteBytes(f / "file", kOld));
        // The two links point at each other, so following either of them never arrives anywhere.
        fs::create_symlink("loop2", f / "loop");
        fs::create_symlink("loop", f / "loop2");
        QVERIFY(WriteBytes(f / "protected", kOld));
        ::chmod((f / "protected").c_str(), 0444);
        fs::create_directory(f / "closed");
        ::chmod((f / "closed").c_str(), 0555);
        // Mode 01777 is that of a shared folder such as /tmp: anyone may add entries, but the
        // sticky bit keeps users from removing those of others.
        fs::create_directory(f / "shared");
        ::chmod((f / "shared").c_str(), 01777);
        QVERIFY(WriteBytes(f / "victim", kOld));
        fs::create_symlink("../victim", f / "shared" / "link");
        const bool root = ::geteuid() == 0;
        if (what == "shared/link") {
            if (!root) QSKIP("another user's link needs root to make");
            // lchown changes the owner of the link itself; chown would follow it and give away the
            // victim file instead.
            QVERIFY(::lchown((f / "shared" / "link").c_str(), kNobody, kNogroup) == 0);
        }
        const QStringList before = Entries(f);

        // Permission bits bind only another user than root.
        const bool asNobody = root && (what == "protected" || what == "closed/out");
        const fs::path path = f / what.toStdString();
        int got = 0;
        if (asNobody) {
            got = WithoutPrivileges(f, [&] {
                const auto error = Put(path, NewContent());
                return error ? error->code : 0;
            });
        } else {
            const auto error = Put(path, NewContent());
            got = error ? error->code : 0;
        }
        QCOMPARE(got, code);
        QCOMPARE(Entries(f), before);
        // The comparison above covers only the names directly in the test folder, so a sibling
        // left inside these two would escape it.
        QVERIFY(Entries(f / "closed").isEmpty());
        QVERIFY(Entries(f / "folder").isEmpty());
        for (const char *name : {"file", "protected", "victim"}) QCOMPARE(ReadBytes(f / name), kOld);
    }

    // A replaced file is the old one but for its content: owner, group,
    // mode, ACL and every other extended attribute. Root's file that
    // another user may write through a group right is written in place.
    void keepsTheFilesIdentity_data() {
        // The two rows call for different ways of writing: root can give a replacement file to its
        // old owner, while nobody cannot make a file owned by root.
        QTest::addColumn<bool>("asNobody");
        QTest::newRow("another user's file, written by root") << false;
        QTest::newRow("root's file, written by nobody through its group") << true;
    }
    void keepsTheFilesIdentity() {
        QFETCH(bool, asNobody);
        if (::geteuid() != 0) QSKIP("owners and ACLs of other users need root");
        QTemporaryDir dir;
        const fs::path f = dir.path().toStdString(), out = f / "out.ics";
        QVERIFY(WriteBytes(out, kOld));
        // For nobody's write the file belongs to root and to nobody's group, so the group bits of
        // 0660 are what grants the access. In the other row nobody owns it and root writes.
        QVERIFY(::chown(out.c_str(), asNobody ? 0 : kNobody, kNogroup) == 0);
        QVERIFY(::chmod(out.c_str(), 0660) == 0);
        if (::setxattr(out.c_str(), "user.origin", "test", 4, 0) != 0) QSKIP("no user extended attributes here");
        QProcess acl;
        // Adds a named user to the ACL. setfacl recomputes the mask as the union of that entry (r)
        // and the group's (rw), so the mode still reads 0660 and the group can still write.
        acl.start("setfacl", {"-m", "u:daemon:r", QString::fromStdString(out.string())});
        QVERIFY2(acl.waitForFinished() && acl.exitCode() == 0, "setfacl (package acl) failed");
        const struct stat before = Status(out);
        const auto attributes = Attributes(out);
        // Makes sure that the snapshot really holds the ACL; otherwise the comparison of
        // attributes at the end could pass without having tested it.
        QVERIFY(attributes.count("system.posix_acl_access"));

        int code = 0;
        if (asNobody) {
            code = WithoutPrivileges(f, [&] {
                const auto error = Put(out, NewContent());
                return error ? error->code : 0;
            });
        } else {
            const auto error = Put(out, NewContent());
            code = error ? error->code : 0;
        }
        QCOMPARE(code, 0);
        const struct stat after = Status(out);
        QCOMPARE(ReadBytes(out), NewContent());
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
        QVERIFY(Attributes(out) == attributes);
        QCOMPARE(Entries(f), QStringList{"out.ics"});
    }

    // Each file call of a write failing in turn, once and from then on: the
    // target holds its old content (none, for a new file) when the write
    // says it failed and the new one when it says it did not, never part of
    // either, and no sibling is left unless its own removal was made to
    // fail. A write in place that cannot even put the old content back says
    // so (kRestoreFailed).
    void failedCallsLeaveOldOrNew_data() {
        QTest::addColumn<int>("target");
        QTest::newRow("new file") << int(Target::NewFile);
        QTest::newRow("regular file, replaced") << int(Target::Regular);
        QTest::newRow("symlink") << int(Target::Symlink);
        QTest::newRow("second hard link, written in place") << int(Target::HardLink);
    }
    // A first run without failures counts the file calls of one write. The write is then repeated
    // from a fresh start for each call, error code and kind of failure.
    void failedCallsLeaveOldOrNew() {
        QFETCH(int, target);
        const auto kind = Target(target);
        const std::string fresh = NewContent();
        QTemporaryDir dir;
        const fs::path f = dir.path().toStdString(), out = f / "out";
        const fs::path content = kind == Target::Symlink ? f / "real" : out;
        // Brings the folder back to its starting state, whatever the last run left in it. It has
        // to run while no faulty operations are installed, or they could spoil the setup.
        const auto prepare = [&] {
            for (const QString &name : Entries(f)) fs::remove(f / name.toStdString());
            if (kind != Target::NewFile) WriteBytes(content, kOld);
            if (kind == Target::Symlink) fs::create_symlink("real", out);
            if (kind == Target::HardLink) fs::create_hard_link(out, f / "other");
        };

        prepare();
        std::size_t calls = 0;
        {
            FaultyFileOps counting;
            // Short writes multiply the points of failure: at 256 bytes a time, 11,490 bytes take
            // at least 45 writes. The faulty runs need the same value, or the call numbers would
            // not match.
            counting.writeChunk = 256;
            const ScopedFileOps scoped(counting);
            QVERIFY(!Put(out, fresh));
            calls = counting.calls.size();
        }
        int failed = 0, written = 0, restoreFailed = 0, wrong = 0;
        // Each call fails in four ways, two error codes times once or from then on, hence the
        // calls * 4 in the summary below.
        for (std::size_t at = 0; at < calls; ++at)
            for (const int code : {ENOSPC, EIO})
                for (const bool fromThenOn : {false, true}) {
                    prepare();
                    FaultyFileOps faulty;
                    faulty.writeChunk = 256;
                    // A failure that happens once lets the clean-up after it succeed. One that
                    // lasts also hits the clean-up and the restoring of the old content.
                    faulty.FailAt(at, code, fromThenOn);
                    std::optional<FileError> error;
                    {
                        // The inner scope ends before the checks, so that the injected failures no
                        // longer apply when the result is looked at.
                        const ScopedFileOps scoped(faulty);
                        error = Put(out, fresh);
                    }
                    const bool exists = fs::exists(content);
                    const std::string now = ReadBytes(content);
                    // For a new file the old state is that there is none, so an empty file left
                    // behind does not count as old.
                    const bool old = kind == Target::NewFile ? !exists : now == kOld;
                    bool unlinkFailed = false;
                    // A temporary file may stay only if its own removal was made to fail, so the
                    // recorded calls are searched for an unlink with an injected error.
                    for (const OpRecord &call : faulty.calls) unlinkFailed |= call.op == Op::Unlink && call.injected;
                    QStringList strays;
                    for (const QString &name : Entries(f))
                        if (name.contains(".tmp-")) strays << name;
                    // A reported error asks for the old state, except that kRestoreFailed admits
                    // any content. A reported success asks for the complete new content.
                    bool right = error ? old || error->operation == kRestoreFailed : now == fresh;
                    right = right && (strays.isEmpty() || unlinkFailed);
                    if (kind == Target::Symlink) right = right && fs::is_symlink(out);
                    // Both names must show the same bytes whatever the outcome, even after a
                    // failed restore, as they are one file.
                    if (kind == Target::HardLink) right = right && ReadBytes(f / "other") == now;
                    if (!right) {
                        ++wrong;
                        qWarning("call %zu (%s) failing%s with %d: %s, target %s, left %s", at,
                                 OpName(faulty.calls.size() > at ? faulty.calls[at].op : Op::Open),
                                 fromThenOn ? " from then on" : "", code, error ? error->operation.c_str() : "written",
                                 old            ? "old"
                                 : now == fresh ? "new"
                                                : "torn",
                                 qPrintable(strays.join(' ')));
                    }
                    if (error) {
                        ++failed;
                        restoreFailed += error->operation == kRestoreFailed;
                    } else {
                        ++written;
                    }
                }
        qInfo("%zu calls, %zu failures injected: %d reported (%d could not put the old content back), %d written; "
              "wrong: %d",
              calls, calls * 4, failed, restoreFailed, written, wrong);
        QCOMPARE(wrong, 0);
        // Guards against an empty success: if the injected failures did not reach the write,
        // nothing would be wrong and nothing tested.
        QVERIFY(failed > 0);
        // Only a write in place has a failure after which even the old content cannot go back.
        if (kind != Target::HardLink) QCOMPARE(restoreFailed, 0);
    }

    // On a really full disk, the space ending at each page of the new
    // content in turn: the target is whole, old or new, the error ENOSPC,
    // and no sibling is left to fill the disk further.
    void fullDiskLeavesOldOrNew_data() {
        QTest::addColumn<int>("target");
        QTest::newRow("new file") << int(Target::NewFile);
        QTest::newRow("regular file, replaced") << int(Target::Regular);
        QTest::newRow("second hard link, written in place") << int(Target::HardLink);
    }
    void fullDiskLeavesOldOrNew() {
        QFETCH(int, target);
        const auto kind = Target(target);
        SmallDisk disk;
        QString why;
        if (!disk.mount("size=1m", why)) QSKIP(qPrintable(why));
        const fs::path f = disk.root, out = f / "out", filler = f / "filler";
        // Grows by whole copies of NewContent until it has at least 60 KB: five copies make 57,450
        // bytes, so it ends at six, 68,940 bytes.
        std::string fresh;
        while (fresh.size() < 60 * 1024) fresh += NewContent();
        // Shorter than the new content, so that a write in place needs more space than the file
        // already has, and made of a letter that the new content lacks.
        const std::string old(20 * 1024, 'o');
        // Goes a little beyond what the content needs. With pages of 4096 bytes, 68,940 / 4096 is
        // 16, so 20 levels from 0 to 19 are tried, while the data fills 17 pages.
        const long pages = long(fresh.size()) / kPage + 4;
        int refused = 0, written = 0, wrong = 0;
        for (long level = 0; level < pages; ++level) {
            // This removes the filler of the last round too, which frees the space. The old
            // content has to be written before the new filler takes up the rest.
            for (const QString &name : Entries(f)) fs::remove(f / name.toStdString());
            if (kind != Target::NewFile) WriteBytes(out, old);
            if (kind == Target::HardLink) fs::create_hard_link(out, f / "other");
            LeaveFreePages(filler, level);
            const std::optional<FileError> error = Put(out, fresh);
            const std::string now = ReadBytes(out);
            const bool wasOld = kind == Target::NewFile ? !fs::exists(out) : now == old;
            QStringList strays;
            for (const QString &name : Entries(f))
                if (name.contains(".tmp-")) strays << name;
            // Wrong is an error that left something other than the old state or is not ENOSPC, a
            // success without the full new content, or a leftover sibling in either case.
            if ((error ? !wasOld || error->code != ENOSPC : now != fresh) || !strays.isEmpty()) {
                ++wrong;
                qWarning("%ld pages free: %s, %s left %s", level, error ? error->operation.c_str() : "written",
                         wasOld         ? "old"
                         : now == fresh ? "new"
                                        : "torn",
                         qPrintable(strays.join(' ')));
            }
            (error ? refused : written)++;
        }
        qInfo("%ld writes of %zu bytes at 0 to %ld free pages: %d refused, %d written; wrong: %d", pages, fresh.size(),
              pages - 1, refused, written, wrong);
        QCOMPARE(wrong, 0);
        // Both outcomes must occur, which shows that the levels tried reach from too little space
        // to enough.
        QVERIFY(refused > 0 && written > 0);
    }

    // Standard output of every kind: each write checked, a pipe that nobody
    // reads told as EPIPE (the program is not ended by SIGPIPE), a closed one
    // as EBADF, and a regular file cut back to what it held before when the
    // bytes do not all fit.
    void standardOutput_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("a pipe") << "pipe" << 0;
        QTest::newRow("a file") << "file" << 0;
        QTest::newRow("a file opened to append") << "append" << 0;
        QTest::newRow("the full device") << "/dev/full" << ENOSPC;
        QTest::newRow("a pipe nobody reads") << "broken pipe" << EPIPE;
        QTest::newRow("closed (held by /dev/null read-only)") << "closed" << EBADF;
        QTest::newRow("a file on a full disk, opened to append") << "full disk" << ENOSPC;
    }
    void standardOutput() {
        QFETCH(QString, kind);
        QFETCH(int, code);
        SmallDisk disk;
        QString why;
        if (kind == "full disk" && !disk.mount("size=64k", why)) QSKIP(qPrintable(why));
        const fs::path file = disk.root / "out";
        const std::string fresh = NewContent() + NewContent();
        if (kind == "append" || kind == "full disk") QVERIFY(WriteBytes(file, kOld));
        // Leaves room for only part of the 22,980 bytes, so the write starts and then fails. The
        // old content at the end thus shows that the file was cut back.
        if (kind == "full disk") LeaveFreePages(disk.root / "filler", 1);

        int fds[2] = {-1, -1};
        if (kind.contains("pipe")) QVERIFY(::pipe(fds) == 0);
        // Closed before the child is started, so that no process holds a reading end and the write
        // meets EPIPE.
        if (kind == "broken pipe") ::close(fds[0]);
        int fd = -1;
        if (kind == "file") fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (kind == "append" || kind == "full disk") fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (kind == "/dev/full") fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        // A descriptor open only for reading refuses writes with EBADF, just as a closed one does,
        // while its number stays taken.
        if (kind == "closed") fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (kind.contains("pipe")) fd = fds[1];
        QVERIFY(fd >= 0);

        // A reader drains the pipe while the child writes more than it holds.
        std::string piped;
        std::thread reader;
        if (kind == "pipe")
            reader = std::thread([&] {
                char buffer[4096];
                for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) piped.append(buffer, size_t(n));
            });
        // The child puts the descriptor in place of its own standard output, so the test's output
        // is untouched. It reports the error code as text; "dup2" matches no expected code and
        // fails the comparison.
        const ChildRun run = RunInChild([&] {
            if (::dup2(fd, STDOUT_FILENO) < 0) return std::string("dup2");
            const auto error = WriteStandardOutput(fresh);
            return std::to_string(error ? error->code : 0);
        });
        ::close(fd);
        // The reader stops at end of file, which comes once all writing ends are closed: the
        // child's when it exits, this process's by the close just above. Joining before that close
        // would hang.
        if (reader.joinable()) reader.join();
        // The broken pipe's reading end was closed earlier, and its number may since belong to
        // another file, so it must not be closed again.
        if (fds[0] >= 0 && kind == "pipe") ::close(fds[0]);

        QVERIFY(run.started);
        // A child ended by SIGPIPE has no exit status, so this is where an unhandled signal shows.
        QVERIFY2(WIFEXITED(run.status), "the child was ended by a signal");
        QCOMPARE(run.report, std::to_string(code));
        if (kind == "pipe") QCOMPARE(piped, fresh);
        if (kind == "file") QCOMPARE(ReadBytes(file), fresh);
        if (kind == "append") QCOMPARE(ReadBytes(file), kOld + fresh);
        if (kind == "full disk") QCOMPARE(ReadBytes(file), kOld);
    }

    // What a command must not overwrite is found by where the path leads:
    // the same inode by any name, or the same name of a file yet to be made.
    void sameTarget_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("one file") << "memo.ini"
                                  << "memo.ini" << true;
        QTest::newRow("through ./ and a folder link") << "memo.ini"
                                                      << "link-to-folder/./memo.ini" << true;
        QTest::newRow("a symlink to it") << "memo.ini"
                                         << "memo-link" << true;
        QTest::newRow("a second hard link") << "memo.ini"
                                            << "memo-hard" << true;
        QTest::newRow("a dangling link to a name yet to be made") << "temp.ini"
                                                                  << "temp-link" << true;
        QTest::newRow("a name yet to be made, by two paths") << "temp.ini"
                                                             << "link-to-folder/temp.ini" << true;
        QTest::newRow("a copy") << "memo.ini"
                                << "copy.ini" << false;
        // Neither file exists, so there is no inode to compare and only the names can tell them
        // apart.
        QTest::newRow("two names yet to be made") << "temp.ini"
                                                  << "memo.ini.journal" << false;
    }
    void sameTarget() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QTemporaryDir dir;
        const fs::path f = dir.path().toStdString();
        QVERIFY(WriteBytes(f / "memo.ini", kOld));
        QVERIFY(WriteBytes(f / "copy.ini", kOld));
        fs::create_hard_link(f / "memo.ini", f / "memo-hard");
        fs::create_symlink("memo.ini", f / "memo-link");
        fs::create_symlink("temp.ini", f / "temp-link");
        // The link leads back to its own folder, so link-to-folder/memo.ini is a second path to
        // memo.ini.
        fs::create_directory_symlink(".", f / "link-to-folder");
        const OutputTarget first = ResolveOutput(f / a.toStdString());
        const OutputTarget second = ResolveOutput(f / b.toStdString());
        // A file that is yet to be made must resolve without an error, or the rows with temp.ini
        // would stop here.
        QVERIFY(!first.error && !second.error);
        QCOMPARE(SameTarget(first, second), same);
        // The answer must not depend on which of the two paths is given first.
        QCOMPARE(SameTarget(second, first), same);
    }
};

// Makes a main function that needs no display. The moc include after it is required because the
// Q_OBJECT class is defined in a .cpp file; without it the class's meta-object code would be
// missing at link time.
QTEST_GUILESS_MAIN(TestOutputFile)
#include "test_output_file.moc"
