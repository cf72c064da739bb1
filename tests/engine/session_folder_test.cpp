/*
 * Exercises the per-session cache folders kept under a root. A SessionFolder makes a fresh private
 * folder named session-… in a root it creates or checks. It refuses roots that are links, files or
 * another user's folders, and it creates files only at names nothing holds yet. The copy-command
 * test shows the recipe, its Buffer picture and an input copy written into that folder while
 * planted links are passed over. The removal tests show removeOldSessionFolders deleting only
 * stale session folders through a root that is a real folder of this user; elsewhere is the
 * outside place that links point at and that must stay untouched.
 */
#include "editor/session_folder.h"
#include "editor_fixture.h"
#include "error.h"
#include "recipe/history.h"
#include "recipe/recipe_export.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace cpx;
namespace fs = std::filesystem;

namespace {

// This is the user id that folders are handed to when the tests run as root; only root can chown
// to another user.
constexpr uid_t nobody = 65534;
// Seconds in a day, used to place times on either side of the thirty-day limit.
constexpr std::time_t aDay = 24 * 3600;

// Reads the whole file as bytes, or gives an empty string if the file cannot be opened.
std::string contents(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Sets the modification time of the path itself, a link too.
void setChanged(const fs::path& path, std::time_t when)
{
    // The access time is set to the same value. If the call fails, the assertion records a fatal
    // failure and returns from this helper.
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A folder of another user: as root one made and given to nobody, otherwise the file
// system's root.
fs::path anotherUsersFolder(const fs::path& in)
{
    // Without root nothing can be given away, so / is used instead, since it is owned by root and
    // not by the test's user.
    if (::geteuid() != 0)
        return "/";
    const fs::path folder = in / "nobodys";
    fs::create_directory(folder);
    EXPECT_EQ(::chown(folder.c_str(), nobody, nobody), 0);
    return folder;
}

bool isLink(const fs::path& path)
{
    // symlink_status does not follow the link, so a dangling link still counts as a link.
    return fs::is_symlink(fs::symlink_status(path));
}

struct SessionFolderTest : test::EditorFixture {
    fs::path root;
    fs::path elsewhere;

    void SetUp() override
    {
        EditorFixture::SetUp();
        // The root is only named here, not created, so the first SessionFolder must make it and
        // its parents; elsewhere is created as the outside target of planted links.
        root = folder / "cache" / "chromaplex";
        elsewhere = folder / "elsewhere";
        fs::create_directories(elsewhere);
    }
};

} // namespace

TEST_F(SessionFolderTest, IsAFreshFolderOfTheUsersOwnInARootMadeForIt)
{
    SessionFolder first(root.string());
    SessionFolder second(root.string());
    // Two sessions on one root must get distinct folders.
    EXPECT_NE(first.path(), second.path());
    for (const fs::path& path : {root, fs::path(first.path()), fs::path(second.path())}) {
        struct stat status {};
        ASSERT_EQ(::lstat(path.c_str(), &status), 0) << path;
        EXPECT_TRUE(S_ISDIR(status.st_mode)) << path;
        // The root and each session must have mode 0700 and belong to the effective user; lstat
        // makes a link fail the S_ISDIR check.
        EXPECT_EQ(status.st_mode & 0777, 0700u) << path;
        EXPECT_EQ(status.st_uid, ::geteuid()) << path;
    }
    EXPECT_EQ(fs::path(first.path()).parent_path(), root);
    EXPECT_TRUE(fs::path(first.path()).filename().string().starts_with("session-"));
}

TEST_F(SessionFolderTest, ARootThatIsALinkOrNoFolderOrAnotherUsersIsRefused)
{
    const fs::path toFolder = folder / "link-to-folder";
    fs::create_directory_symlink(elsewhere, toFolder);
    const fs::path toNowhere = folder / "link-to-nowhere";
    // A dangling folder link: if it were followed, made-through-the-link would appear inside
    // elsewhere, which the emptiness check below rules out.
    fs::create_directory_symlink(elsewhere / "made-through-the-link", toNowhere);
    const fs::path file = folder / "a-file";
    write(file, "x");
    const fs::path others = anotherUsersFolder(folder);
    // This confirms the other user's folder exists before it is used as a case.
    ASSERT_NE(fs::status(others).permissions(), fs::perms::unknown);
    struct Case {
        fs::path root;
        std::string reason;
    };
    const Case cases[] = {
        {toFolder, "it is a symbolic link"},
        {toNowhere, "it is a symbolic link"},
        {file, "it is not a folder"},
        {others, "it belongs to another user"},
    };
    for (const Case& c : cases) {
        try {
            SessionFolder session(c.root.string());
            ADD_FAILURE() << c.root << " taken: " << session.path();
        } catch (const Error& error) {
            // The message names the refused root and the reason after a colon.
            EXPECT_EQ(std::string(error.what()), "Cannot use the cache folder " + c.root.string() + ": " + c.reason);
        }
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_TRUE(isLink(toFolder));
    EXPECT_TRUE(isLink(toNowhere));
    EXPECT_EQ(contents(file), "x");
}

TEST_F(SessionFolderTest, ANameTakenByALinkOrFileIsNeitherFollowedNorReplaced)
{
    SessionFolder session(root.string());
    const fs::path inside(session.path());
    const std::string bytes = "new";
    // Gives the bytes of "new" as the unsigned span that createFile takes.
    const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    write(elsewhere / "kept.png", "kept");
    fs::create_symlink(elsewhere / "made.png", inside / "dangling.png");
    fs::create_symlink(elsewhere / "kept.png", inside / "to-file.png");
    write(inside / "file.png", "old");

    // A dangling link, a link to a file and a plain file each make createFile return false; the
    // checks below show none is followed or overwritten.
    for (const char* name : {"dangling.png", "to-file.png", "file.png"})
        EXPECT_FALSE(session.createFile(name, span)) << name;
    EXPECT_FALSE(fs::exists(elsewhere / "made.png"));
    EXPECT_EQ(contents(elsewhere / "kept.png"), "kept");
    EXPECT_TRUE(isLink(inside / "dangling.png"));
    EXPECT_TRUE(isLink(inside / "to-file.png"));
    EXPECT_EQ(contents(inside / "file.png"), "old");

    // A name that nothing holds is created and receives the given bytes.
    EXPECT_TRUE(session.createFile("free.png", span));
    EXPECT_EQ(contents(inside / "free.png"), "new");
}

// The command needs the picture the opened file held and the Buffer's picture, so it names a
// recipe with its picture and a copy of the input in the session folder. A link planted at the
// name one of them would take is passed over for the next free name.
TEST_F(SessionFolderTest, ACopiedCommandWritesNothingThroughALinkPlantedInTheFolder)
{
    const Bitmap opened = test::pattern(8, 8, 3);
    const Bitmap buffer = test::pattern(5, 4, 2);
    struct Case {
        const char* planted;
        const char* recipe;
        const char* picture;
        const char* input;
    };
    // Planting input-1.png pushes the input copy to input-2.png. Planting recipe-1.txt or its
    // picture name recipe-1-1.png moves the whole recipe to number 2, because the picture's name
    // follows the recipe's number.
    const Case cases[] = {
        {"input-1.png", "recipe-1.txt", "recipe-1-1.png", "input-2.png"},
        {"recipe-1.txt", "recipe-2.txt", "recipe-2-1.png", "input-1.png"},
        {"recipe-1-1.png", "recipe-2.txt", "recipe-2-1.png", "input-1.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        test::ScriptedHost host;
        Editor editor(host);
        editor.keepHistory();
        editor.fillBuffer(buffer);
        const std::string start = writeBmp("start.bmp", opened);
        editor.openFile(start);
        editor.mergeBufferWithImage();
        // Once the file on disk changes, only an input copy that equals opened shows the command
        // kept the picture as it was opened.
        writeBmp("start.bmp", test::pattern(8, 8, 9)); // saved over since

        SessionFolder session(root.string());
        const fs::path inside(session.path());
        const fs::path target = elsewhere / c.planted;
        // The link is planted inside the session folder and points at a file in elsewhere that
        // must never be created.
        fs::create_symlink(target, inside / c.planted);
        commands::copyCommandLine(editor, session);

        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(isLink(inside / c.planted));
        const std::string& command = host.clipboardText;
        // The command must name the recipe and the input copy at their free names, followed by
        // out.bmp.
        EXPECT_NE(command.find("--recipe " + (inside / c.recipe).string() + " " + (inside / c.input).string() + " out.bmp"), std::string::npos)
            << command;
        for (const char* made : {c.recipe, c.picture, c.input})
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(inside / made))) << made;
        EXPECT_NE(contents(inside / c.recipe).find(std::string("buffer=") + c.picture), std::string::npos);
        EXPECT_EQ(readPictureFile((inside / c.picture).string()), buffer);
        EXPECT_EQ(readPictureFile((inside / c.input).string()), opened);
        // Nothing else: what a taken name made first is gone again.
        EXPECT_EQ(std::distance(fs::directory_iterator(inside), {}), 4);
    }
}

TEST_F(SessionFolderTest, OnlyOurFoldersUnchangedForThirtyDaysAreRemoved)
{
    const std::time_t now = std::time(nullptr);
    // old is thirty days and a minute ago and recent is twenty-nine days ago, on either side of
    // the limit.
    const std::time_t old = now - 30 * aDay - 60;
    const std::time_t recent = now - 29 * aDay;
    fs::create_directories(root);
    write(elsewhere / "kept.png", "kept");

    // The stale session holds nested folders, files and links, and all of it must go.
    const fs::path stale = root / "session-Old123";
    fs::create_directories(stale / "deeper" / "deepest");
    write(stale / "recipe-1.txt", "steps");
    write(stale / "deeper" / "deepest" / "input-1.png", "picture");
    // Links inside lead out of the folder: removed as links, their targets kept.
    fs::create_symlink(elsewhere / "kept.png", stale / "recipe-1-1.png");
    fs::create_directory_symlink(elsewhere, stale / "deeper" / "outside");
    const fs::path fresh = root / "session-New123";
    fs::create_directory(fresh);
    write(fresh / "recipe-1.txt", "steps");
    const fs::path link = root / "session-Lnk123";
    fs::create_directory_symlink(elsewhere, link);
    // These differ from session-Old123 by a seven-character suffix, a two-character suffix or
    // another prefix; all are kept even though they are old.
    const fs::path notOurs[] = {root / "session-toolong", root / "session-ab", root / "other-Old123"};
    for (const fs::path& path : notOurs)
        fs::create_directory(path);
    // A plain file with a session-like name is kept.
    const fs::path file = root / "session-File12";
    write(file, "x");
    // A folder an editor is still using.
    SessionFolder running(root.string());
    // Everything in this list is made old below, so each survives because of what it is, not its
    // age. The running session's folder is kept while its SessionFolder lives.
    std::vector<fs::path> kept{fresh, link, file, running.path()};
    kept.insert(kept.end(), std::begin(notOurs), std::end(notOurs));
    // As root, an old session folder belonging to nobody is also expected to be kept.
    if (::geteuid() == 0) {
        const fs::path nobodys = root / "session-Nobody";
        fs::create_directory(nobodys);
        ASSERT_EQ(::chown(nobodys.c_str(), nobody, nobody), 0);
        kept.push_back(nobodys);
    }

    // The times are set after all contents exist, because adding an entry updates a folder's
    // modification time; fresh is then moved back within the thirty days.
    for (const fs::path& path : kept)
        setChanged(path, old);
    setChanged(fresh, recent);
    setChanged(stale / "deeper", old);
    setChanged(stale, old);
    // now is passed in, so ages are measured against the same clock the times were set from.
    removeOldSessionFolders(root.string(), now);

    // symlink_status also counts a dangling leftover link as still existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(stale)));
    for (const fs::path& path : kept)
        EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
    EXPECT_EQ(contents(fresh / "recipe-1.txt"), "steps");
    // The targets of links inside the stale folder survive its removal.
    EXPECT_EQ(contents(elsewhere / "kept.png"), "kept");
    EXPECT_TRUE(fs::exists(elsewhere / "kept.png"));
}

TEST_F(SessionFolderTest, NothingIsRemovedThroughARootThatIsALinkOrAnotherUsers)
{
    // The real folder lies outside the cache and holds a session older than thirty days.
    const fs::path real = elsewhere / "chromaplex";
    fs::create_directories(real / "session-Old123");
    setChanged(real / "session-Old123", std::time(nullptr) - 31 * aDay);
    fs::create_directories(root.parent_path());
    // The root itself becomes a link to that folder; removal through it must delete nothing.
    fs::create_directory_symlink(real, root);
    removeOldSessionFolders(root.string(), std::time(nullptr));
    EXPECT_TRUE(fs::exists(real / "session-Old123"));

    // Only root can give the real folder to nobody; after that, even its own path must be refused
    // for removal.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(real.c_str(), nobody, nobody), 0);
        removeOldSessionFolders(real.string(), std::time(nullptr));
        EXPECT_TRUE(fs::exists(real / "session-Old123"));
    }
}
