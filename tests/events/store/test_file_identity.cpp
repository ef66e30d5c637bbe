// After every writer's rewrite memo.ini is still the same file to its users:
// owner, group, mode, ACL, extended attributes and every hard link.

#include "events/store/event_file.h"
#include "events/store/rewrite.h"
#include "support/file_helpers.h"
#include "support/writer_changes.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace pc;
using namespace pc::test;
namespace fs = std::filesystem;

// Lets a Writer be stored in a test table column. The macro specializes a Qt template, so it must
// stand outside any namespace and name the type in full.
Q_DECLARE_METATYPE(pc::test::Writer)

namespace {

// Plain numbers, because chown and setuid accept ids that have no entry in the user database.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// What the tools of the acl and attr packages show of a file, beside its stat.
struct Identity {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    QString acl;
    QString attributes;

    // Compares member by member, so a new field joins the check by itself; Describe has to be
    // extended by hand to show it.
    bool operator==(const Identity &) const = default;
};

// Returns the standard output, or a text starting with "failed" when the program cannot start,
// takes over 10 seconds or exits with an error. Callers test for that prefix, or for an empty
// result where the tool is silent on success.
QString Run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return "failed: " + program + " " + QString::fromLocal8Bit(process.readAllStandardError());
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

Identity IdentityOf(const fs::path &path) {
    Identity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return id;
    id.uid = st.st_uid;
    id.gid = st.st_gid;
    // Drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100640
    // becomes 0640.
    id.mode = st.st_mode & 07777;
    id.links = st.st_nlink;
    const QString name = QString::fromStdString(path.string());
    id.acl = Run("getfacl", {"--omit-header", "--absolute-names", "--numeric", name});
    // Only the user namespace is dumped, so attributes that the system itself sets, such as
    // security labels, do not enter the comparison.
    id.attributes = Run("getfattr", {"--dump", "--match=^user\\.", "--absolute-names", name});
    return id;
}

// The mode is printed in octal, padded to four digits, so 0640 appears as it is written in the
// code. The last two texts are put in by a single arg() call, so a percent sign in the first is
// not taken for a placeholder.
QString Describe(const Identity &id) {
    return QString("uid %1 gid %2 mode %3 links %4\n%5%6")
        .arg(id.uid)
        .arg(id.gid)
        .arg(id.mode, 4, 8, QChar('0'))
        .arg(id.links)
        .arg(id.acl, id.attributes);
}

// Tries a real setxattr, since support depends on the file system under the temporary folder. The
// probe file is removed again because the test later compares the folder's entries.
bool UserAttributesWork(const fs::path &folder) {
    const fs::path probe = folder / "probe";
    WriteBytes(probe, "x");
    const bool works = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    fs::remove(probe);
    return works;
}

enum class Case { OtherOwner, Acl, Attribute, HardLink, GroupMember };

} // namespace

class TestFileIdentity : public QObject {
    Q_OBJECT

private slots:
    void identityKeptByEveryWriter_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<Case>("what");
        QTest::addColumn<bool>("asNobody");
        const struct {
            Case what;
            const char *name;
        } cases[] = {{Case::OtherOwner, "another user's file"},
                     {Case::Acl, "ACL entries"},
                     {Case::Attribute, "a user extended attribute"},
                     {Case::HardLink, "a second hard link"},
                     {Case::GroupMember, "another user's file, written through a group right"}};
        // Gives eight rows per writer: five cases as root and as nobody make ten, less the two
        // combinations skipped below.
        for (Writer writer : kWriters) {
            for (const auto &c : cases) {
                for (const bool asNobody : {false, true}) {
                    // Only a non-root writer can lack the right to keep the owner.
                    if (c.what == Case::OtherOwner && asNobody) continue;
                    // Root passes the permission checks anyway, so as root this case would not
                    // exercise the group right.
                    if (c.what == Case::GroupMember && !asNobody) continue;
                    QTest::addRow("%s, %s, %s", WriterName(writer), c.name, asNobody ? "as nobody" : "as root")
                        << writer << c.what << asNobody;
                }
            }
        }
    }

    void identityKeptByEveryWriter() {
        QFETCH(Writer, writer);
        QFETCH(Case, what);
        QFETCH(bool, asNobody);
        if (::geteuid() != 0) QSKIP("needs root to give files to other users (run as root, as make test does here)");

        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        const fs::path memo = root / kEventFileName;
        const fs::path other = root / "copy-of-memo.ini";
        const std::string old = WriterFixtureBytes();
        // The expected bytes are worked out in memory from the same fixture and change, apart from
        // the rewrite under test.
        const std::string fresh = *EncodeEventLines(ApplyLineChange(LineViews(WriterFixture()), WriterChange(writer)));
        QVERIFY(WriteBytes(memo, old));
        // The writer's folder is its own, as the data folder is.
        if (asNobody) QCOMPARE(::chown(root.c_str(), kNobody, kNogroup), 0);
        // The starting point for the cases below: memo.ini belongs to whoever will rewrite it,
        // with mode 0640.
        const uid_t owner = asNobody ? kNobody : 0;
        QCOMPARE(::chown(memo.c_str(), owner, asNobody ? kNogroup : 0), 0);
        QCOMPARE(::chmod(memo.c_str(), 0640), 0);

        switch (what) {
        case Case::OtherOwner:
            // Root does the rewriting here, so a replacement file left with its creator's owner
            // would show up as uid 0 instead of 65534.
            QCOMPARE(::chown(memo.c_str(), kNobody, kNogroup), 0);
            QCOMPARE(::chmod(memo.c_str(), 0604), 0);
            break;
        // Once an ACL has a mask, the group bits of the mode show the mask: here r, so the mode
        // still reads 0640. A rewrite that lost the ACL but copied the mode would look right to
        // stat, and only the getfacl text tells them apart.
        case Case::Acl: {
            // A named user and a mask narrower than the group entry.
            const QString out = Run("setfacl", {"-m", "u:12345:rw,g::rw,m::r", QString::fromStdString(memo)});
            QVERIFY2(out.isEmpty(), qPrintable(out));
            break;
        }
        case Case::Attribute: {
            if (!UserAttributesWork(root)) QSKIP("this file system keeps no user extended attributes");
            const QString out = Run("setfattr", {"-n", "user.note", "-v", "kept", QString::fromStdString(memo)});
            QVERIFY2(out.isEmpty(), qPrintable(out));
            break;
        }
        // Renaming a new file over memo.ini would leave this second name on the old content.
        case Case::HardLink: QCOMPARE(::link(memo.c_str(), other.c_str()), 0); break;
        case Case::GroupMember:
            // root's file that the group may write; the writer is in that group.
            QCOMPARE(::chown(memo.c_str(), 0, kNogroup), 0);
            // The writer is neither owner nor root, so it gets in by the group bits alone. It also
            // has no right to give a file to root, so a replacement it created could not keep the
            // owner.
            QCOMPARE(::chmod(memo.c_str(), 0660), 0);
            break;
        }
        const Identity before = IdentityOf(memo);
        // Must come before the comparison: if a tool failed both times, the two equal error texts
        // would pass for an unchanged identity.
        QVERIFY2(!before.acl.startsWith("failed") && !before.attributes.startsWith("failed"),
                 qPrintable(Describe(before)));

        // 0 is a successful rewrite, 1 a reported error, 255 a child that could not change its
        // ids, and -1 a child that did not exit normally.
        int result = -1;
        if (asNobody) {
            // Giving up root cannot be undone within a process, so a child does it and the parent
            // keeps its rights for the remaining rows.
            const pid_t pid = ::fork();
            if (pid == 0) {
                // The group has to change first: after setuid the process no longer has the right
                // to do it. The child leaves through _exit so that it does not run the exit
                // handlers inherited from the test program.
                if (::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) ::_exit(255);
                ::_exit(RewriteEventFile(memo, WriterChange(writer)) ? 1 : 0);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else {
            result = RewriteEventFile(memo, WriterChange(writer)) ? 1 : 0;
        }
        QCOMPARE(result, 0);

        QCOMPARE(ReadBytes(memo), fresh);
        const Identity after = IdentityOf(memo);
        QVERIFY2(after == before, qPrintable("before:\n" + Describe(before) + "\nafter:\n" + Describe(after)));
        if (what == Case::HardLink) {
            QCOMPARE(ReadBytes(other), fresh);
            struct stat a {
            }, b{};
            QCOMPARE(::stat(memo.c_str(), &a), 0);
            QCOMPARE(::stat(other.c_str(), &b), 0);
            // Equal bytes could also come from two separate files; the same inode proves that both
            // names still lead to one.
            QCOMPARE(a.st_ino, b.st_ino);
        }
        // A temporary file or journal left behind by the rewrite would appear as an extra entry.
        // Both lists are sorted because the order of the folder's entries does not matter.
        QStringList expected{QString::fromStdString(memo.filename().string())};
        if (what == Case::HardLink) expected << QString::fromStdString(other.filename().string());
        QStringList entries = Entries(root);
        entries.sort();
        expected.sort();
        QCOMPARE(entries, expected);
    }

    // memo.ini as a file mounted on its name, as a container's file mount
    // gives it: it cannot be renamed over (EBUSY), so every writer writes
    // into it instead, and the mounted file has the new content.
    void mountedFileIsWrittenInPlace_data() {
        QTest::addColumn<Writer>("writer");
        for (Writer writer : kWriters) QTest::newRow(WriterName(writer)) << writer;
    }

    void mountedFileIsWrittenInPlace() {
        QFETCH(Writer, writer);
        if (::geteuid() != 0) QSKIP("mounting needs root (run as root, as make test does here)");
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        // The source lies outside the container folder, so that folder's listing shows only
        // memo.ini and whatever the rewrite leaves there.
        const fs::path folder = root / "container", source = root / "host.ini", memo = folder / kEventFileName;
        fs::create_directory(folder);
        const std::string old = WriterFixtureBytes();
        const std::string fresh = *EncodeEventLines(ApplyLineChange(LineViews(WriterFixture()), WriterChange(writer)));
        // A file can be bind-mounted only onto an existing path, so memo.ini gets a placeholder,
        // which the mount then hides.
        QVERIFY(WriteBytes(source, old) && WriteBytes(memo, "на месте"));
        // In a mount namespace of the child alone: nothing outlives it.
        const ChildRun run = RunInChild([&]() -> std::string {
            if (::unshare(CLONE_NEWNS) != 0) return std::string("skip unshare: ") + std::strerror(errno);
            // Where mounts are shared, a new namespace still passes them back to its parent.
            // Making the whole tree private first keeps the bind mount inside the child.
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return std::string("skip private mounts: ") + std::strerror(errno);
            if (::mount(source.c_str(), memo.c_str(), nullptr, MS_BIND, nullptr) != 0)
                return std::string("skip bind mount: ") + std::strerror(errno);
            const std::optional<FileError> error = RewriteEventFile(memo, WriterChange(writer));
            if (error) return "error " + error->operation + " " + std::to_string(error->code);
            if (ReadBytes(memo) != fresh) return "memo.ini not the new content";
            const QStringList entries = Entries(folder);
            return entries == QStringList{kEventFileName} ? "ok" : "left " + entries.join(' ').toStdString();
        });
        QVERIFY(run.started);
        // Some containers forbid mounting even to root. The child reports that with the prefix
        // "skip ", which ends the row as skipped instead of failed.
        if (run.report.starts_with("skip ")) QSKIP(run.report.c_str());
        QCOMPARE(QString::fromStdString(run.report), "ok");
        // Read from the parent, where nothing is mounted: the new content reached the source file
        // itself, while the placeholder under the mount point is unchanged.
        QCOMPARE(ReadBytes(source), fresh);
        QCOMPARE(ReadBytes(memo), "на месте");
    }
};

QTEST_GUILESS_MAIN(TestFileIdentity)
#include "test_file_identity.moc"
