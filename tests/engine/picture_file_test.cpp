/*
 * Tests reading and writing picture files: choosing the codec from the file name, the errors for
 * missing, unreadable, non-regular and damaged files, bounded reads, save naming rules, and atomic
 * writes that keep the old file on failure, honour permissions and modes, follow symbolic links
 * and clear stale temporary files. The PictureFiles fixture gives each test a fresh temporary
 * directory with put, get and names helpers, so tests can assert the exact set of files left
 * behind. Some tests fork, drop to another user, lower the file-size limit or raise signals, and
 * restore that process state before asserting. The last tests cover content sniffing, JPEG
 * quality, whole-descriptor reads and writes, and header parsing for bit depth and claimed size.
 */
#include "catalogue/texture_dialog.h"
#include "codecs/bmp.h"
#include "codecs/jpeg.h"
#include "codecs/picture_file.h"
#include "codecs/png.h"
#include "editor/buffer_commands.h"
#include "editor/editor.h"
#include "error.h"
#include "test_host.h"

#include "../support/bmp_builder.h"
#include "../support/jpeg_builder.h"
#include "../support/pipe_watchdog.h"
#include "../support/png_builder.h"

#include <gtest/gtest.h>

#include <jerror.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace cpx;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test gets a directory made by mkdtemp under the system temporary path, removed with
// everything in it at teardown.
class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "cpx-picture-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds
        // the directory's path; a fatal failure in SetUp skips the test body.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // Parent folders are created first so names such as ro/open.bmp work; the stream is a
    // temporary, so the file is closed before put returns.
    void put(const std::string& name, const Bytes& bytes) const
    {
        fs::create_directories(fs::path(path(name)).parent_path());
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Reads back through readWholeFile, the same routine tested below.
    Bytes get(const std::string& name) const { return readWholeFile(path(name)); }

    // Sorted so comparisons do not depend on directory order; only the top level is listed, not
    // the contents of subfolders.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(m_dir))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path m_dir;
};

// Red runs 100 to 149 with x, green 60 to 139 with y, blue stays 140, so (10, 10) is (110, 70,
// 140), the value the JPEG open test checks.
Bitmap sample(int width, int height)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(100 + x % 50, 60 + y % 80, 140));
    return picture;
}

// Returns the Error's text, or an empty string if the action finished; exceptions of any other
// type pass through to the test.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

// Only the first two bytes are checked: FF D8 starts a JPEG, 'BM' a BMP.
bool isJpeg(const Bytes& file) { return file.size() > 2 && file[0] == 0xFF && file[1] == 0xD8; }
bool isBmp(const Bytes& file) { return file.size() > 2 && file[0] == 'B' && file[1] == 'M'; }

} // namespace

TEST_F(PictureFiles, KindIsChosenByTheExtensionInAnyCase)
{
    const Bitmap picture = sample(7, 5);
    const Bytes bmp = encodeBmp(picture);
    const Bytes jpeg = encodeJpeg(picture);
    const Bytes png = encodePng(picture);
    // Each is read as BMP: the extension's case does not matter, a name that is only '.bmp'
    // counts, and the '.jpg' on the folder is ignored.
    for (const char* name : {"a.bmp", "b.BMP", "c.Bmp", ".bmp", "dir.jpg/d.bmp"}) {
        SCOPED_TRACE(name);
        put(name, bmp);
        EXPECT_TRUE(readPictureFile(path(name)) == picture);
    }
    for (const char* name : {"e.jpg", "f.JPG", "g.jpeg", "h.JpEg"}) {
        SCOPED_TRACE(name);
        put(name, jpeg);
        // JPEG is lossy, so only the size is compared.
        Bitmap decoded = readPictureFile(path(name));
        EXPECT_EQ(decoded.width(), 7);
        EXPECT_EQ(decoded.height(), 5);
    }
    for (const char* name : {"i.png", "j.PNG", "k.Png"}) {
        SCOPED_TRACE(name);
        put(name, png);
        EXPECT_TRUE(readPictureFile(path(name)) == picture);
    }
    // The content does not choose: BMP data named .jpg is a damaged JPEG, and the other way.
    put("bmp-data.jpg", bmp);
    // JERR_NO_SOI is libjpeg's code for data that does not open with the start-of-image marker;
    // the message carries only that number.
    EXPECT_EQ(errorOf([&] { readPictureFile(path("bmp-data.jpg")); }), "JPEG error #" + std::to_string(JERR_NO_SOI));
    put("jpeg-data.bmp", jpeg);
    EXPECT_EQ(errorOf([&] { readPictureFile(path("jpeg-data.bmp")); }), "Bitmap image is not valid");
    put("jpeg-data.png", jpeg);
    EXPECT_EQ(errorOf([&] { readPictureFile(path("jpeg-data.png")); }), "PNG error: invalid signature");
}

TEST_F(PictureFiles, UnknownExtensionsAreNamedAsWritten)
{
    // The reported extension keeps its case and is what follows the last dot of the last
    // component; with no dot there it is empty and shows as '(.)'.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"picture.Gif", "Unknown picture file extension (.Gif)"},
        {"picture.png.tif", "Unknown picture file extension (.tif)"},
        {"picture.gif", "Unknown picture file extension (.gif)"},
        {"picture", "Unknown picture file extension (.)"},
        {"folder.bmp/picture", "Unknown picture file extension (.)"},
        {"picture.bmp.ico", "Unknown picture file extension (.ico)"},
    };
    // Decided by the name alone: none of these files exists.
    for (const auto& [name, message] : cases)
        EXPECT_EQ(errorOf([&] { readPictureFile(path(name)); }), message) << name;
}

TEST_F(PictureFiles, MissingAndUnreadableFilesGiveTheFileError)
{
    // A missing file fails at opening, while a folder named like a picture gives the read error
    // instead.
    std::string message = errorOf([&] { readPictureFile(path("missing.bmp")); });
    EXPECT_EQ(message.rfind("Cannot open file", 0), 0u) << message;
    fs::create_directory(path("folder.jpg"));
    message = errorOf([&] { readPictureFile(path("folder.jpg")); });
    EXPECT_EQ(message.rfind("Cannot read file", 0), 0u) << message;
}

TEST_F(PictureFiles, AnErrorThatDoesNotNameTheFileCarriesIt)
{
    put("damaged.bmp", Bytes{'B', 'M', 1, 2, 3});
    Bytes png = encodePng(sample(40, 30));
    // Half a PNG starts correctly and fails part way through decoding.
    png.resize(png.size() / 2);
    put("cut.png", png);
    // Damaged content, a cut PNG and an unknown extension all put the full path in file(), since
    // their messages do not name it.
    const std::pair<std::string, std::string> cases[] = {
        {"damaged.bmp", path("damaged.bmp")},
        {"cut.png", path("cut.png")},
        {"picture.gif", path("picture.gif")},
        {"missing.bmp", ""}, // the message names it
    };
    for (const auto& [name, file] : cases) {
        try {
            readPictureFile(path(name));
            ADD_FAILURE() << name << " read";
        } catch (const Error& error) {
            EXPECT_EQ(error.file(), file) << name << ": " << error.what();
        }
    }
}

TEST_F(PictureFiles, ReadingStopsAtTheLimit)
{
    Bytes bytes(1000);
    // i * 7 wraps into a byte, so the contents vary and a misplaced chunk would show.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    put("data", bytes);
    EXPECT_EQ(readWholeFile(path("data")), bytes);
    // A limit of 10 returns just the first 10 bytes; a limit equal to the size returns the whole
    // file.
    EXPECT_EQ(readWholeFile(path("data"), 10), Bytes(bytes.begin(), bytes.begin() + 10));
    EXPECT_EQ(readWholeFile(path("data"), 1000), bytes);
    // A device has no size to go by.
    EXPECT_EQ(readWholeFile("/dev/zero", 100000), Bytes(100000, 0));
}

namespace {

// What this process has read through read() and its kin so far.
std::uint64_t bytesReadSoFar()
{
    // Reads key and value pairs from /proc/self/io until the rchar line; returns 0 if the file
    // cannot be read or lacks that key.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

} // namespace

TEST_F(PictureFiles, OnlyRegularFilesAreRead)
{
    // Opening a FIFO for reading blocks until a writer opens the other end, so a reader that
    // opened these before checking their type would wait.
    ASSERT_EQ(::mkfifo(path("pipe.bmp").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(path("pipe.jpg").c_str(), 0600), 0);
    // Links to devices are followed: the message names the device type, not the link.
    fs::create_symlink("/dev/zero", path("zero.bmp"));
    fs::create_symlink("/dev/null", path("null.jpeg"));
    fs::create_directory(path("folder.bmp"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pipe.bmp", "Not a regular file (a named pipe)"},
        {"pipe.jpg", "Not a regular file (a named pipe)"},
        {"zero.bmp", "Not a regular file (a device)"},
        {"null.jpeg", "Not a regular file (a device)"},
        {"folder.bmp", "Is a directory"},
    };
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        test::PipeWatchdog watchdog(path(name));
        // The message is the path and a reason; for a folder the reason is the system's own text.
        EXPECT_EQ(errorOf([&] { readPictureFile(path(name)); }), "Cannot read file " + path(name) + ": " + reason);
    }

    // The editor's Open, Buffer > Load Buffer from File and the Map Texture file all refuse it.
    test::ScriptedHost host;
    // A fresh editor whose work picture must come through all three refusals unchanged.
    Editor editor(host);
    const Bitmap before = editor.doc().work;
    const std::string pipe = path("pipe.bmp");
    const std::string expected = "Cannot read file " + pipe + ": Not a regular file (a named pipe)";
    test::PipeWatchdog watchdog(pipe);
    // The scripted host supplies the chosen file name; one is queued for each of the two calls
    // that ask for a file.
    host.openFiles.push_back(pipe);
    EXPECT_EQ(errorOf([&] { editor.open(); }), expected);
    host.openFiles.push_back(pipe);
    EXPECT_EQ(errorOf([&] { commands::loadBufferFromFile(editor); }), expected);
    // The failed load leaves the buffer empty.
    EXPECT_FALSE(editor.bufferFilled());
    // The texture dialog takes the file name directly, with no host prompt.
    TextureDialog texture(editor.doc(), editor.textureState(), editor.bufferFilled());
    EXPECT_EQ(errorOf([&] { texture.loadTextureFile(pipe); }), expected);
    EXPECT_TRUE(editor.doc().work == before);
}

TEST_F(PictureFiles, OnlyTheBytesThePictureNeedsAreRead)
{
    // Each file is followed by 64 MiB of nothing, which a reader that reads whole files would
    // read (the file system keeps no blocks for it).
    Bitmap picture = sample(40, 30);
    cpx::testing::BmpLayout runs;
    runs.width = 40;
    runs.height = 30;
    runs.bitCount = 8;
    // Compression 1 at 8 bits is BMP's RLE8; the data is only an end-of-bitmap code, and the unset
    // pixels come out as (0, 0, 0), checked at the last pixel below.
    runs.compression = 1;
    runs.palette = {{0, 0, 0}, {255, 255, 255}};
    runs.colorsUsed = 2;
    runs.pixels = cpx::testing::rle::endOfBitmap();
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"plain.bmp", encodeBmp(picture)},
        {"runs.bmp", cpx::testing::assembleBmp(runs)},
        {"photo.jpg", encodeJpeg(picture)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.name, c.file);
        // 64 << 20 is 64 MiB added after the encoded bytes; with the 4 MiB bound below, a reader
        // of the whole file fails while a decoder that stops at the picture's end passes.
        fs::resize_file(path(c.name), c.file.size() + (std::uint64_t{64} << 20));
        // The counter is read around this one read, so earlier reads in the loop do not count.
        const std::uint64_t before = bytesReadSoFar();
        const Bitmap read = readPictureFile(path(c.name));
        EXPECT_LT(bytesReadSoFar() - before, std::uint64_t{4} << 20);
        EXPECT_EQ(read.width(), 40);
        EXPECT_EQ(read.height(), 30);
    }
    EXPECT_TRUE(readPictureFile(path("plain.bmp")) == picture);
    EXPECT_EQ(readPictureFile(path("runs.bmp")).pixel(39, 29), makeRgb(0, 0, 0));
}

TEST(SaveTarget, NamingRules)
{
    struct Case {
        const char* chosen;
        const char* written;
        PictureFormat format;
    };
    const Case cases[] = {
        // No dot anywhere: JPEG with .jpg appended.
        {"/home/ann/picture", "/home/ann/picture.jpg", PictureFormat::Jpeg},
        {"picture", "picture.jpg", PictureFormat::Jpeg},
        // Any other extension: JPEG data under the name as it is.
        {"/home/ann/picture.jpeg", "/home/ann/picture.jpeg", PictureFormat::Jpeg},
        {"/home/ann/picture.gif", "/home/ann/picture.gif", PictureFormat::Jpeg},
        {"/home/ann/picture.png.gif", "/home/ann/picture.png.gif", PictureFormat::Jpeg},
        // A .png file name in any case gets PNG data, even where the rules below would choose BMP.
        {"/home/ann/picture.png", "/home/ann/picture.png", PictureFormat::Png},
        {"/home/ann/picture.PnG", "/home/ann/picture.PnG", PictureFormat::Png},
        {"/home/ann/old.bmp.png", "/home/ann/old.bmp.png", PictureFormat::Png},
        {"/home/ann/Shots.BMP/picture.png", "/home/ann/Shots.BMP/picture.png", PictureFormat::Png},
        {"/home/ann/png/picture", "/home/ann/png/picture.jpg", PictureFormat::Jpeg},
        // .BMP in any case anywhere, the folders included: BMP.
        {"/home/ann/picture.bmp", "/home/ann/picture.bmp", PictureFormat::Bmp},
        {"/home/ann/picture.Bmp", "/home/ann/picture.Bmp", PictureFormat::Bmp},
        {"/home/ann/picture.bMP", "/home/ann/picture.bMP", PictureFormat::Bmp},
        {"/home/ann/old.bmp.jpg", "/home/ann/old.bmp.jpg", PictureFormat::Bmp},
        {"/home/ann/Shots.BMP/picture.jpg", "/home/ann/Shots.BMP/picture.jpg", PictureFormat::Bmp},
        {"/home/ann/Shots.BMP/picture", "/home/ann/Shots.BMP/picture", PictureFormat::Bmp},
        // A dot only in a folder name: nothing appended.
        {"/home/ann/gimp-2.10/picture", "/home/ann/gimp-2.10/picture", PictureFormat::Jpeg},
        // A dot as the first character only does not count.
        {".picture", ".picture.jpg", PictureFormat::Jpeg},
        {".BMP", ".BMP.bmp", PictureFormat::Bmp},
    };
    // BMP wins over JPEG when '.bmp' appears anywhere in the path, and PNG only as the last
    // extension; with no counted dot the chosen format's extension is appended, .jpg normally and
    // .bmp for '.BMP', whose only dot is the leading one.
    for (const Case& c : cases) {
        SaveTarget target = saveTargetFor(c.chosen);
        EXPECT_EQ(target.path, c.written) << c.chosen;
        EXPECT_EQ(target.format, c.format) << c.chosen;
    }
}

TEST_F(PictureFiles, WrittenFilesHoldTheChosenFormat)
{
    const Bitmap picture = sample(9, 4);
    // The format is passed in, not taken from the name: out.gif gets JPEG data and noext gets BMP
    // data.
    for (const auto& [name, format] : {std::pair{"out.gif", PictureFormat::Jpeg}, std::pair{"out.jpg", PictureFormat::Jpeg},
                                       std::pair{"out.bmp", PictureFormat::Bmp}, std::pair{"noext", PictureFormat::Bmp},
                                       std::pair{"out.png", PictureFormat::Png}}) {
        SCOPED_TRACE(name);
        writePictureFile(path(name), picture, format);
        Bytes written = get(name);
        if (format == PictureFormat::Bmp) {
            EXPECT_EQ(written, encodeBmp(picture));
        } else if (format == PictureFormat::Png) {
            EXPECT_EQ(written, encodePng(picture));
        } else {
            EXPECT_TRUE(isJpeg(written));
            EXPECT_EQ(decodeJpeg(written).width(), 9);
        }
    }
    // The exact path is written, with no extension added and no other file left.
    EXPECT_EQ(names(), (std::vector<std::string>{"noext", "out.bmp", "out.gif", "out.jpg", "out.png"}));
}

TEST_F(PictureFiles, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode)
{
    // Umask 027 turns 0666 into 0640, the mode the new file must have.
    mode_t saved = ::umask(027);
    writePictureFile(path("new.bmp"), sample(2, 2), PictureFormat::Bmp);
    ::umask(saved);
    struct stat created {};
    ASSERT_EQ(::stat(path("new.bmp").c_str(), &created), 0);
    EXPECT_EQ(created.st_mode & 0777, 0640u);

    put("old.bmp", {1, 2, 3});
    ::chmod(path("old.bmp").c_str(), 0640);
    writePictureFile(path("old.bmp"), sample(2, 2), PictureFormat::Bmp);
    struct stat status {};
    ASSERT_EQ(::stat(path("old.bmp").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_TRUE(isBmp(get("old.bmp")));
}

TEST_F(PictureFiles, FailedWritesLeaveTheOldFile)
{
    const Bytes old = {'o', 'l', 'd'};
    put("keep.jpg", old);
    // Too wide for JPEG: refused before anything is written.
    std::string message = errorOf([&] { writePictureFile(path("keep.jpg"), Bitmap(65501, 1), PictureFormat::Jpeg); });
    // The JPEG error code is checked as a prefix, leaving the library's text after it free;
    // JERR_IMAGE_TOO_BIG is libjpeg's code for a size it refuses.
    EXPECT_EQ(message.rfind("JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG) + ": ", 0), 0u) << message;
    EXPECT_EQ(get("keep.jpg"), old);

    // The disk fills up while writing (a file size limit stands in for it, which also holds for root).
    put("keep.bmp", old);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past RLIMIT_FSIZE sends SIGXFSZ, which would end the process; ignoring it makes the
    // write fail with an error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 1000 bytes is far less than a 100 x 100 BMP of over 30000 bytes, so the write fails part
    // way.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    message = errorOf([&] { writePictureFile(path("keep.bmp"), sample(100, 100), PictureFormat::Bmp); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the signal handler are both back in place before any check can end the test.
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(message.rfind("Cannot write file", 0), 0u) << message;
    // The old three bytes survive a write that failed part way.
    EXPECT_EQ(get("keep.bmp"), old);

    // A folder that does not exist.
    message = errorOf([&] { writePictureFile(path("none/picture.bmp"), sample(2, 2), PictureFormat::Bmp); });
    // The missing folder is reported at creation, before any data is produced.
    EXPECT_EQ(message.rfind("Cannot create file", 0), 0u) << message;

    // A folder where the file would go.
    fs::create_directories(path("taken.bmp/inside"));
    // Only that replacing a folder with contents fails, and that the folder survives, is checked;
    // the message itself is not.
    message = errorOf([&] { writePictureFile(path("taken.bmp"), sample(2, 2), PictureFormat::Bmp); });
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(fs::is_directory(path("taken.bmp/inside")));

    // No temporary file is left behind.
    EXPECT_EQ(names(), (std::vector<std::string>{"keep.bmp", "keep.jpg", "taken.bmp"}));
}

// The messages of the writes, each line one write, made by an ordinary user: nobody in a child
// process when the tests run as root, whom no folder's permissions hold back. Every test runs
// in a process of its own, so the child starts with no thread to lose.
std::vector<std::string> errorsAsOrdinaryUser(const std::vector<std::function<void()>>& writes)
{
    std::vector<std::string> errors;
    // Not root: permissions already apply, so the writes run here in order.
    if (::geteuid() != 0) {
        for (const auto& write : writes)
            errors.push_back(errorOf(write));
        return errors;
    }
    // The child sends its results through this pipe, one message per line, an empty line for a
    // write that succeeded.
    int channel[2];
    if (::pipe(channel) != 0)
        throw std::runtime_error("no pipe");
    const pid_t child = ::fork();
    // In the child the groups, then the group, then the user are dropped; setuid comes last
    // because afterwards the process may no longer change its groups.
    if (child == 0) {
        ::close(channel[0]);
        std::string out;
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            out = "cannot become nobody\n";
        else
            for (const auto& write : writes)
                out += errorOf(write) + "\n";
        // The whole text is sent in one write; _exit then skips exit handlers and test teardown,
        // which belong to the parent.
        [[maybe_unused]] const ssize_t written = ::write(channel[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    // The parent has closed its write end, so read reaches end of file once the child's end closes
    // at exit.
    std::string in;
    char block[4096];
    for (ssize_t got; (got = ::read(channel[0], block, sizeof block)) > 0;)
        in.append(block, static_cast<std::size_t>(got));
    ::close(channel[0]);
    // The exit status is not inspected; waitpid only reaps the child.
    int status = 0;
    ::waitpid(child, &status, 0);
    // Splits on newlines; the child ends every message with one, so no text is lost after the
    // last.
    for (std::size_t start = 0, end; (end = in.find('\n', start)) != std::string::npos; start = end + 1)
        errors.push_back(in.substr(start, end - start));
    return errors;
}

TEST_F(PictureFiles, ReadOnlyFolderTakesNoTemporaryFile)
{
    // A writable file is written where it is; a read-only one stays as it was.
    put("ro/open.bmp", {'o', 'l', 'd'});
    put("ro/keep.bmp", {'o', 'l', 'd'});
    // As root, the temporary folder, ro and both files are given to the user the child becomes, so
    // the permission bits below bind it as their owner.
    if (::geteuid() == 0) {
        for (const char* name : {"", "ro", "ro/open.bmp", "ro/keep.bmp"})
            ASSERT_EQ(::chown(path(name).c_str(), 65534, 65534), 0) << name;
    }
    ::chmod(path("ro/keep.bmp").c_str(), 0444);
    ::chmod(path("ro").c_str(), 0555);
    // ro is read-only, as is keep.bmp, while open.bmp stays writable by its owner.
    const std::vector<std::string> errors = errorsAsOrdinaryUser({
        [&] { writePictureFile(path("ro/open.bmp"), sample(2, 2), PictureFormat::Bmp); },
        [&] { writePictureFile(path("ro/keep.bmp"), sample(2, 2), PictureFormat::Bmp); },
        [&] { writePictureFile(path("ro/new.bmp"), sample(2, 2), PictureFormat::Bmp); },
    });
    ::chmod(path("ro").c_str(), 0755);
    // ro is made writable again before these checks so TearDown can remove it; the empty first
    // entry is the write that succeeded and the others carry the system's permission text.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "",
                          "Cannot create file " + path("ro/keep.bmp") + ": Permission denied",
                          "Cannot create file " + path("ro/new.bmp") + ": Permission denied",
                      }));
    EXPECT_EQ(get("ro/open.bmp"), encodeBmp(sample(2, 2)));
    EXPECT_EQ(get("ro/keep.bmp"), (Bytes{'o', 'l', 'd'}));
    // Only the two original files remain in ro, so no temporary file appeared in it.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(path("ro")))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"keep.bmp", "open.bmp"}));
}

TEST_F(PictureFiles, AReadOnlyFileIsReplacedOnlyByWhomTheSystemLets)
{
    // The system decides, as for a folder: root may write any file, others only what they may.
    put("keep.bmp", {'o', 'l', 'd'});
    ::chmod(path("keep.bmp").c_str(), 0444);
    // Root bypasses the permission bits, so its write succeeds; the mode stays 0444 in either
    // case.
    const std::string message = errorOf([&] { writePictureFile(path("keep.bmp"), sample(2, 2), PictureFormat::Bmp); });
    struct stat status {};
    ASSERT_EQ(::stat(path("keep.bmp").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0444u);
    if (::geteuid() == 0) {
        EXPECT_EQ(message, "");
        EXPECT_EQ(get("keep.bmp"), encodeBmp(sample(2, 2)));
    } else {
        EXPECT_EQ(message, "Cannot create file " + path("keep.bmp") + ": Permission denied");
        EXPECT_EQ(get("keep.bmp"), (Bytes{'o', 'l', 'd'}));
    }
    // No temporary file is left in either case.
    EXPECT_EQ(names(), (std::vector<std::string>{"keep.bmp"}));
}

TEST_F(PictureFiles, SavingWritesThroughSymbolicLinks)
{
    const Bytes picture = encodeBmp(sample(3, 2));
    struct Case {
        const char* link;  // saved to
        const char* file;  // written
    };
    fs::create_directory(path("sub"));
    put("real.bmp", {'o', 'l', 'd'});
    // Relative targets resolve from the link's own folder: sub/up.bmp reaches real.bmp through
    // '..', and dangling.bmp names sub/new.bmp, which does not exist yet.
    fs::create_symlink("real.bmp", path("link.bmp"));
    fs::create_symlink("link.bmp", path("chain.bmp"));
    fs::create_symlink(path("real.bmp"), path("sub/absolute.bmp"));
    fs::create_symlink("sub/new.bmp", path("dangling.bmp"));
    fs::create_symlink("../real.bmp", path("sub/up.bmp"));
    for (const Case& c : {Case{"link.bmp", "real.bmp"}, Case{"chain.bmp", "real.bmp"}, Case{"sub/absolute.bmp", "real.bmp"},
                          Case{"dangling.bmp", "sub/new.bmp"}, Case{"sub/up.bmp", "real.bmp"}}) {
        SCOPED_TRACE(c.link);
        // Resets the target before each save; for dangling.bmp this creates sub/new.bmp.
        put(c.file, {'o', 'l', 'd'});
        writePictureFile(path(c.link), sample(3, 2), PictureFormat::Bmp);
        // The link stays a link and the data goes to the file at its end, through two links for
        // chain.bmp.
        EXPECT_TRUE(fs::is_symlink(path(c.link)));
        EXPECT_EQ(get(c.file), picture);
    }
    // The top level holds only the links, the real file and sub, so no temporary file remains.
    EXPECT_EQ(names(), (std::vector<std::string>{"chain.bmp", "dangling.bmp", "link.bmp", "real.bmp", "sub"}));

    // A loop of links, and a link to something that is not a file, are refused.
    fs::create_symlink("loop2.bmp", path("loop1.bmp"));
    fs::create_symlink("loop1.bmp", path("loop2.bmp"));
    // The loop is reported with the system's text for too many link levels.
    EXPECT_EQ(errorOf([&] { writePictureFile(path("loop1.bmp"), sample(3, 2), PictureFormat::Bmp); }),
              "Cannot create file " + path("loop1.bmp") + ": Too many levels of symbolic links");
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    fs::create_symlink("pipe", path("to-pipe.bmp"));
    EXPECT_EQ(errorOf([&] { writePictureFile(path("to-pipe.bmp"), sample(3, 2), PictureFormat::Bmp); }),
              "Cannot create file " + path("to-pipe.bmp") + ": Not a regular file (a named pipe)");
    // The FIFO is left as it was, not replaced by a regular file.
    EXPECT_EQ(fs::status(path("pipe")).type(), fs::file_type::fifo);
}

TEST_F(PictureFiles, StaleTemporaryFilesOfOursAreRemovedByTheNextSave)
{
    // Two hours back counts as stale; the recent one keeps its fresh time.
    const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    // Stale names: a leading dot, the saved file's name, the fixed suffix and six characters after
    // it.
    const std::vector<std::string> stale = {".a.bmp.chromaplex-Ab12Z9", ".photo.jpg.chromaplex-000000"};
    const std::vector<std::string> kept = {
        ".recent.bmp.chromaplex-Ab12Z9", // written a moment ago: a save may be writing it
        ".bash_history.backup",          // not ours
        ".a.bmp.chromaplex-Ab12Z",       // not mkstemp's
        "a.bmp.chromaplex-Ab12Z9x",
        ".linked.bmp.chromaplex-Ab12Z9", // a second name for a file
    };
    for (const std::string& name : stale)
        put(name, {1});
    for (const std::string& name : kept)
        put(name, {1});
    // The hard link gives the file a second name, so its link count is 2.
    fs::create_hard_link(path(".linked.bmp.chromaplex-Ab12Z9"), path("other-name"));
    // A folder and a symlink with matching names are kept too.
    fs::create_directory(path(".folder.bmp.chromaplex-Ab12Z9"));
    fs::create_symlink("other-name", path(".symlink.bmp.chromaplex-Ab12Z9"));
    // Symlinks are skipped because last_write_time follows the link and would age its target
    // instead.
    for (const auto& entry : fs::directory_iterator(m_dir))
        if (entry.path().filename() != ".recent.bmp.chromaplex-Ab12Z9" && !entry.is_symlink())
            fs::last_write_time(entry.path(), twoHoursAgo);

    writePictureFile(path("out.bmp"), sample(2, 2), PictureFormat::Bmp);
    std::vector<std::string> expected = kept;
    // Only the two stale regular files disappear; everything else and the new out.bmp remain.
    expected.insert(expected.end(), {".folder.bmp.chromaplex-Ab12Z9", ".symlink.bmp.chromaplex-Ab12Z9", "other-name", "out.bmp"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
}

namespace {

// Saves over `target` and stops part way with the signal, as a user's Ctrl+C or a shutdown would.
[[noreturn]] void saveInterruptedBy(int signal, const std::string& target)
{
    // The callback gets the descriptor to write to, writes 1000 bytes and raises the signal, so
    // the process ends in the middle of the save.
    writeFileAtomically(
        target,
        [signal](int fd) {
            const Bytes half(1000, 7);
            // A short write returns errno as the callback's result; 0 means success.
            if (::write(fd, half.data(), half.size()) != static_cast<ssize_t>(half.size()))
                return errno;
            ::raise(signal);
            return 0;
        },
        Durability::Flushed);
    ::_exit(0);
}

} // namespace

TEST_F(PictureFiles, ASaveEndedBySignalLeavesNoTemporaryFile)
{
    // The fast style forks without re-running the test, so the child uses this fixture's
    // directory.
    GTEST_FLAG_SET(death_test_style, "fast");
    put("keep.bmp", {'o', 'l', 'd'});
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // The child must end by that very signal, and afterwards only the untouched keep.bmp
        // remains.
        EXPECT_EXIT(saveInterruptedBy(signal, path("keep.bmp")), ::testing::KilledBySignal(signal), "");
        EXPECT_EQ(names(), (std::vector<std::string>{"keep.bmp"}));
        EXPECT_EQ(get("keep.bmp"), (Bytes{'o', 'l', 'd'}));
    }
}

TEST_F(PictureFiles, OpeningAJpegThenResetAndUndo)
{
    put("photo.jpg", encodeJpeg(sample(640, 480)));
    test::ScriptedHost host;
    Editor editor(host);
    // The work picture before opening, which the open must move to undo.
    Bitmap before(300, 200);
    before.fill(makeRgb(5, 6, 7));
    editor.doc().work = before;
    editor.doc().showWork();

    host.openFiles.push_back(path("photo.jpg"));
    editor.open();
    const Document& doc = editor.doc();
    // Panel and size labels follow the opened picture's 640 x 480.
    EXPECT_EQ(doc.panelSize, (Size{640, 480}));
    EXPECT_EQ(doc.sizeLabels, (Size{640, 480}));
    EXPECT_EQ(doc.work.width(), 640);
    EXPECT_TRUE(doc.shown == doc.orig);
    EXPECT_TRUE(doc.work == doc.orig);
    EXPECT_TRUE(doc.undo == before);
    const Bitmap opened = doc.orig;
    // Each channel may differ by 4 from sample's (110, 70, 140), allowing for JPEG loss.
    EXPECT_NEAR(redOf(opened.pixel(10, 10)), 110, 4);
    EXPECT_NEAR(greenOf(opened.pixel(10, 10)), 70, 4);
    EXPECT_NEAR(blueOf(opened.pixel(10, 10)), 140, 4);

    editor.doc().work.fill(colors::white);
    // Reset puts orig back into work and the shown picture after taking a snapshot of the white
    // work picture, which the undo below brings back.
    editor.reset();
    EXPECT_TRUE(doc.work == opened);
    EXPECT_TRUE(doc.shown == opened);

    editor.undo(); // back to the white picture Reset replaced
    EXPECT_EQ(doc.work.pixel(0, 0), colors::white);
}

TEST(PictureContent, KindIsTheContentsWhateverTheName)
{
    const Bitmap picture = sample(9, 4);
    // encodePicture must give exactly the dedicated encoder's bytes, and pictureFormatOf must
    // recognise each kind from content alone.
    const Bytes bmp = encodePicture(picture, PictureFormat::Bmp);
    const Bytes jpeg = encodePicture(picture, PictureFormat::Jpeg);
    EXPECT_EQ(bmp, encodeBmp(picture));
    EXPECT_EQ(jpeg, encodeJpeg(picture));
    EXPECT_EQ(pictureFormatOf(bmp), PictureFormat::Bmp);
    EXPECT_EQ(pictureFormatOf(jpeg), PictureFormat::Jpeg);
    EXPECT_TRUE(decodePicture(bmp) == picture);
    // The JPEG decode is compared with decodeJpeg, not the source, because JPEG is lossy.
    EXPECT_TRUE(decodePicture(jpeg) == decodeJpeg(jpeg));
    const Bytes png = encodePicture(picture, PictureFormat::Png);
    EXPECT_EQ(png, encodePng(picture));
    EXPECT_EQ(pictureFormatOf(png), PictureFormat::Png);
    EXPECT_TRUE(decodePicture(png) == picture);

    // Empty data, one byte, a bare JPEG marker, a GIF header, lower-case 'bm' and a PNG signature
    // one byte short are all unknown: each kind needs its complete signature.
    for (const Bytes& other : {Bytes{}, Bytes{'B'}, Bytes{0xFF, 0xD8}, Bytes{'G', 'I', 'F', '8', '9', 'a'}, Bytes{'b', 'm', 0, 0},
                               Bytes{137, 'P', 'N', 'G', 13, 10, 26}}) {
        EXPECT_EQ(pictureFormatOf(other), std::nullopt) << other.size();
        EXPECT_EQ(errorOf([&] { decodePicture(other); }), "Not a BMP, JPEG or PNG picture");
    }
    // A file that starts right and goes wrong gives its decoder's error.
    EXPECT_EQ(errorOf([&] { decodePicture(Bytes{'B', 'M', 1, 2, 3}); }), "Bitmap image is not valid");
}

TEST(PictureContent, JpegQualityIsChosen)
{
    const Bitmap picture = sample(64, 48);
    // Quality 10 must give a smaller file than the default and 100 a larger one; quality 90 gives
    // the default encoder's bytes exactly.
    const Bytes low = encodePicture(picture, PictureFormat::Jpeg, 10);
    const Bytes high = encodePicture(picture, PictureFormat::Jpeg, 100);
    EXPECT_LT(low.size(), encodeJpeg(picture).size());
    EXPECT_GT(high.size(), encodeJpeg(picture).size());
    EXPECT_EQ(encodeJpeg(picture, 90), encodeJpeg(picture));
    // The editor's own quality stays 90.
    EXPECT_EQ(jpegSaveQuality, 90);
}

TEST_F(PictureFiles, DescriptorsAreReadAndWrittenWhole)
{
    Bytes bytes(200000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 13 + (i >> 8));
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // More than a pipe holds at once: the writer and the reader take turns.
    std::thread writer([&] {
        // Closing the write end after the last byte gives the reader its end of file.
        writeAllTo(ends[1], "pipe", bytes);
        ::close(ends[1]);
    });
    // The reader runs here while the writer fills the pipe, so each waits for the other only while
    // the pipe is full or empty.
    EXPECT_EQ(readAllFrom(ends[0], "pipe"), bytes);
    writer.join();
    ::close(ends[0]);

    put("data", bytes);
    int fd = ::open(path("data").c_str(), O_RDONLY);
    // A limit of 100 stops after 100 of the 200000 bytes.
    EXPECT_EQ(readAllFrom(fd, "data", 100), Bytes(bytes.begin(), bytes.begin() + 100));
    ::close(fd);

    // A descriptor that cannot be written names itself in the file error.
    fd = ::open(path("data").c_str(), O_RDONLY);
    // Writing to a read-only descriptor fails, and the error carries the given name rather than a
    // path.
    EXPECT_EQ(errorOf([&] { writeAllTo(fd, "the name", bytes); }).rfind("Cannot write file the name: ", 0), 0u);
    ::close(fd);
}

TEST(StoredBitsPerPixel, ReadFromTheHeaderOfEachKind)
{
    // A one-pixel BMP with the given header size and bit count; a palette only at 8 bits or fewer.
    auto bmp = [](std::uint32_t headerSize, std::uint16_t bitCount) {
        cpx::testing::BmpLayout layout;
        layout.headerSize = headerSize;
        layout.bitCount = bitCount;
        if (bitCount <= 8)
            layout.palette = {{0, 0, 0}, {255, 255, 255}};
        layout.pixels = cpx::testing::packRows({{1}}, bitCount);
        return cpx::testing::assembleBmp(layout);
    };
    auto jpeg = [](int components, J_COLOR_SPACE input, J_COLOR_SPACE stored, int scans) {
        cpx::testing::JpegLayout layout;
        layout.components = components;
        layout.input = input;
        layout.stored = stored;
        layout.scans = scans;
        return cpx::testing::writeJpeg(layout);
    };
    // samples holds one value per channel of the single pixel; colour type 3 is PNG's palette type
    // and needs a palette.
    auto png = [](std::uint8_t colorType, std::uint8_t bitDepth, int samples) {
        cpx::testing::PngLayout layout;
        layout.colorType = colorType;
        layout.bitDepth = bitDepth;
        layout.samples.assign(static_cast<std::size_t>(samples), 1);
        if (colorType == 3)
            layout.palette = {{0, 0, 0}, {255, 255, 255}};
        return cpx::testing::assemblePng(layout);
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int bits;
    };
    // Stored bits are channels times depth: 16-bit grey with alpha gives 32 and 16-bit colour with
    // alpha 64; JPEG gives 8 per component, so CMYK stored as YCCK gives 32.
    const Case cases[] = {
        {"BMP 1 bit", bmp(40, 1), 1},
        {"BMP 4 bits", bmp(40, 4), 4},
        {"BMP 8 bits, OS/2 header", bmp(12, 8), 8},
        {"BMP 16 bits", bmp(40, 16), 16},
        {"BMP 24 bits, version 5 header", bmp(124, 24), 24},
        {"BMP 32 bits", bmp(40, 32), 32},
        {"JPEG grey", jpeg(1, JCS_GRAYSCALE, JCS_GRAYSCALE, 1), 8},
        {"JPEG colour", jpeg(3, JCS_RGB, JCS_YCbCr, 1), 24},
        {"JPEG colour, progressive", jpeg(3, JCS_RGB, JCS_YCbCr, 4), 24},
        {"JPEG CMYK", jpeg(4, JCS_CMYK, JCS_YCCK, 1), 32},
        {"PNG grey 1 bit", png(0, 1, 1), 1},
        {"PNG palette 4 bits", png(3, 4, 1), 4},
        {"PNG colour", png(2, 8, 3), 24},
        {"PNG grey and alpha 16 bits", png(4, 16, 2), 32},
        {"PNG colour and alpha 16 bits", png(6, 16, 4), 64},
        {"neither", {'G', 'I', 'F', '8', '9', 'a'}, 0},
        {"cut short", {'B', 'M', 0, 0}, 0},
        {"JPEG without a frame", {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 'h', 'i', 0xFF, 0xD9}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storedBitsPerPixel(c.file), c.bits) << c.name;
        // Zero marks data that is not a picture or lacks the header needed.
        if (c.bits != 0) {
            EXPECT_NO_THROW(decodePicture(c.file)) << c.name << " is a real picture file";
        }
    }
}

TEST(ClaimedPictureSize, ReadFromTheHeaderOfEachKind)
{
    auto bmp = [](std::uint32_t headerSize, std::int32_t width, std::int32_t height, std::uint32_t compression = 0) {
        cpx::testing::BmpLayout layout;
        layout.headerSize = headerSize;
        layout.width = width;
        layout.height = height;
        layout.compression = compression;
        // The RLE8 data is short, so the header's claim is read without decoding pixels it never
        // describes.
        if (compression == 1) {
            layout.bitCount = 8;
            layout.palette = {{0, 0, 0}};
            layout.pixels = cpx::testing::rle::join({cpx::testing::rle::run(255, 0), cpx::testing::rle::endOfBitmap()});
        }
        return cpx::testing::assembleBmp(layout);
    };
    auto jpeg = [](int width, int height, int scans) {
        cpx::testing::JpegLayout layout;
        layout.width = width;
        layout.height = height;
        layout.scans = scans;
        return cpx::testing::writeJpeg(layout);
    };
    struct Case {
        const char* name;
        Bytes head;
        std::optional<std::pair<std::int64_t, std::int64_t>> size;
    };
    // A negative BMP height means top-down rows and is reported by its size: -2 gives 2.
    const Case cases[] = {
        {"BMP", encodeBmp(sample(7, 5)), std::pair{7, 5}},
        {"BMP top-down", bmp(40, 3, -2), std::pair{3, 2}},
        {"BMP, OS/2 header", bmp(12, 300, 2), std::pair{300, 2}},
        // A few bytes of run-length code claiming the largest picture the editor takes.
        {"BMP RLE8 claiming 16384 x 16384", bmp(40, 16384, 16384, 1), std::pair{16384, 16384}},
        {"JPEG", encodeJpeg(sample(7, 5)), std::pair{7, 5}},
        {"JPEG progressive", jpeg(33, 17, 4), std::pair{33, 17}},
        {"PNG", encodePng(sample(7, 5)), std::pair{7, 5}},
        {"neither", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, std::nullopt},
        {"BMP cut short", {'B', 'M', 0, 0}, std::nullopt},
        {"JPEG without a frame", {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 'h', 'i', 0xFF, 0xD9}, std::nullopt},
        {"PNG cut short", Bytes(cpx::testing::pngSignature()), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ClaimedSize> claim = claimedPictureSize(c.head);
        // ASSERT ends the test at the first wrong presence, so the dereferences below run only
        // when both sides hold a value.
        ASSERT_EQ(claim.has_value(), c.size.has_value()) << c.name;
        if (claim) {
            EXPECT_EQ(claim->width, c.size->first) << c.name;
            EXPECT_EQ(claim->height, c.size->second) << c.name;
        }
    }
}

// A bounded read takes a picture of the bound and refuses one pixel more, of each kind.
TEST_F(PictureFiles, APixelLimitRefusesLargerPicturesOfEachKind)
{
    const Bitmap picture = sample(20, 10);
    cpx::testing::BmpLayout rle;
    rle.width = 20;
    rle.height = 10;
    rle.bitCount = 8;
    rle.compression = 1;
    rle.palette = {{0, 0, 0}};
    rle.pixels = cpx::testing::rle::join({cpx::testing::rle::run(20, 0), cpx::testing::rle::endOfBitmap()});
    const std::pair<const char*, Bytes> files[] = {
        {"plain.bmp", encodeBmp(picture)},
        {"rle.bmp", cpx::testing::assembleBmp(rle)},
        {"picture.jpg", encodeJpeg(picture)},
        {"picture.png", encodePng(picture)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        put(name, bytes);
        // 20 x 10 is 200 pixels: a limit of 200 reads it and 199 refuses it.
        EXPECT_EQ(readPictureFile(path(name), 200).width(), 20);
        EXPECT_FALSE(errorOf([&] { readPictureFile(path(name), 199); }).empty());
    }
}
