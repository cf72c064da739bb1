/*
 * Checks the table of picture formats that the codec layer exposes through pictureFormats(). Each
 * row pairs a signature, encode, decode, size and bit-depth probes and file writing with its name,
 * extensions, MIME types and dialog texts. The first test round-trips a small bitmap through every
 * row, in memory and through files named with each extension. The others check that names,
 * extensions, types and signatures pick out one row each, and that the derived filter and message
 * strings list every row in table order.
 */
#include "codecs/picture_file.h"
#include "codecs/picture_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

using namespace cpx;

namespace {

// Builds a test bitmap whose colour channels depend on x, y and x ^ y, so that a row, a column or
// a transposed copy will not compare equal.
Bitmap sample(int width, int height)
{
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, makeRgb(x * 23, y * 41, (x ^ y) * 13));
    return picture;
}

// The lambda takes unsigned char because std::toupper is undefined for negative char values other
// than EOF.
std::string upper(std::string_view text)
{
    std::string raised(text);
    std::transform(raised.begin(), raised.end(), raised.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return raised;
}

// Makes a fresh temporary directory on construction and removes it with everything in it on
// destruction, so file writes from one test do not outlive it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "cpx-format-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in the buffer in place, which is why the pattern is a
        // mutable std::string passed through data().
        m_path = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }
    std::string path(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace

// Whatever a row writes is claimed by its own signature alone, read back by its reader, and
// written the same through the file writer as in memory.
TEST(PictureFormatTable, EachRowReadsWhatItWrites)
{
    // A 13 x 7 picture has odd sides, so encoders that pad rows or blocks are exercised.
    const Bitmap picture = sample(13, 7);
    ScratchFolder folder;
    for (const PictureFormatRow& row : pictureFormats()) {
        SCOPED_TRACE(std::string(row.name));
        const std::vector<std::uint8_t> file = row.encode(picture, jpegSaveQuality);
        EXPECT_EQ(pictureFormatRowOf(file), &row);
        // Counts every row whose signature is a prefix of the encoded bytes; exactly one must
        // match, so detection never depends on the table's order.
        const auto claiming = std::count_if(pictureFormats().begin(), pictureFormats().end(), [&](const PictureFormatRow& other) {
            return std::equal(other.signature.begin(), other.signature.end(), file.begin());
        });
        EXPECT_EQ(claiming, 1);

        const Bitmap decoded = row.decode(file, maxPicturePixels);
        EXPECT_EQ(decoded.width(), picture.width());
        EXPECT_EQ(decoded.height(), picture.height());
        // Lossy rows are only held to the right size; lossless rows must give back the exact
        // pixels.
        if (row.lossless) {
            EXPECT_TRUE(decoded == picture);
        }
        if (!row.keepsAlpha) {
            EXPECT_EQ(row.storedBits(file), 24);
        }
        const std::optional<ClaimedSize> claim = row.claimedSize(file);
        ASSERT_TRUE(claim);
        EXPECT_EQ(claim->width, picture.width());
        EXPECT_EQ(claim->height, picture.height());

        // Every extension in either case reaches the row's reader.
        for (std::string_view extension : row.extensions)
            for (const std::string& name : {"picture." + std::string(extension), "PICTURE." + upper(extension)}) {
                // Writes through the file path for the lower-case and the upper-case spelling, so
                // the bytes on disk and the reader chosen by readPictureFile are checked for both.
                row.write(folder.path(name), picture, Durability::KeepOld, jpegSaveQuality);
                EXPECT_EQ(readWholeFile(folder.path(name)), file) << name;
                EXPECT_TRUE(readPictureFile(folder.path(name)) == decoded) << name;
            }
    }
}

TEST(PictureFormatTable, NamesExtensionsAndTypesAreEachOneRows)
{
    std::set<std::string_view> names, extensions, mimeTypes;
    for (const PictureFormatRow& row : pictureFormats()) {
        EXPECT_EQ(&pictureFormatRow(row.format), &row);
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_EQ(pictureFormatCalled(row.name), &row);
        // Lookup by name is case-sensitive, while lookup by extension on the next lines ignores
        // case.
        EXPECT_EQ(pictureFormatCalled(upper(row.name)), nullptr);
        ASSERT_FALSE(row.extensions.empty()) << row.name;
        for (std::string_view extension : row.extensions) {
            EXPECT_TRUE(extensions.insert(extension).second) << extension;
            EXPECT_EQ(pictureFormatWithExtension(extension), &row);
            EXPECT_EQ(pictureFormatWithExtension(upper(extension)), &row);
            // Only the last extension of the file name counts, so the folder's ".png" must not
            // decide the format.
            EXPECT_EQ(pictureFormatNamed("folder.png/name." + upper(extension)), row.format);
        }
        ASSERT_FALSE(row.mimeTypes.empty()) << row.name;
        for (std::string_view type : row.mimeTypes) {
            EXPECT_TRUE(mimeTypes.insert(type).second) << type;
            EXPECT_TRUE(type.starts_with("image/")) << type;
        }
        // No signature starts another's, so that a file is one format's.
        for (const PictureFormatRow& other : pictureFormats()) {
            // Only equal or longer signatures are compared, checking that this row's signature is
            // not a prefix of any other row's.
            if (&other != &row && other.signature.size() >= row.signature.size()) {
                EXPECT_FALSE(std::equal(row.signature.begin(), row.signature.end(), other.signature.begin())) << row.name << " " << other.name;
            }
        }
    }
    // Rejected in turn: an extension no row has, no extension, an empty extension, a bare
    // extension with no dot, an extension on the folder only, and a double extension whose last
    // part is unknown.
    for (const char* name : {"name.gif", "name", "name.", "png", "folder.png/name", "name.png.gif"})
        EXPECT_EQ(pictureFormatNamed(name), std::nullopt) << name;
    // "jpg" is an extension, not a row name, so the name lookup must not accept it.
    EXPECT_EQ(pictureFormatCalled("jpg"), nullptr);
}

// The lists the dialogs, the menu entry and the texts show name every row, in the table's order.
TEST(PictureFormatTable, ListsCoverEveryRow)
{
    const std::string all = allPicturesFilter();
    std::size_t at = 0;
    for (const PictureFormatRow& row : pictureFormats()) {
        for (std::string_view extension : row.extensions) {
            // Each extension must appear as "*.ext" followed by a space, or by ")" for the very
            // last extension of the last row, so "*.jp" could not match inside "*.jpeg".
            const std::size_t found = all.find("*." + std::string(extension) + (extension == row.extensions.back() && &row == &pictureFormats().back() ? ")" : " "));
            ASSERT_NE(found, std::string::npos) << extension;
            // Requiring each find position to be at or after the previous one checks that the
            // filter keeps the table's row order.
            EXPECT_GE(found, at) << extension;
            at = found;
        }
        const std::string own = ownPictureFilter(row);
        EXPECT_TRUE(own.starts_with(std::string(row.filterName) + " (*." + std::string(row.writtenExtension()) + ")")) << own;
        for (std::string_view type : row.mimeTypes)
            EXPECT_NE(joined(pictureMimeTypes(), "", ";", "").find(std::string(type) + ";"), std::string::npos) << type;
        EXPECT_NE(oneOf(pictureFormatTitles()).find(row.title), std::string::npos) << row.title;
    }
    // Today's lists, as the installed files and the messages have them.
    EXPECT_EQ(all, "Pictures (*.bmp *.jpg *.jpeg *.png)");
    EXPECT_EQ(joined(pictureMimeTypes(), "", ";", ""), "image/bmp;image/jpeg;image/png;");
    EXPECT_EQ(oneOf(pictureFormatTitles()), "BMP, JPEG or PNG");
    // oneOf joins with ", " and puts " or " before the last item; the "." argument is prefixed to
    // each item.
    EXPECT_EQ(oneOf(pictureExtensions(), "."), ".bmp, .jpg, .jpeg or .png");
    EXPECT_EQ(joined(pictureExtensions(), "*.", "", " | "), "*.bmp | *.jpg | *.jpeg | *.png");
    // The JPEG row's written extension is jpg, not jpeg, and it is appended after the filter name.
    EXPECT_EQ(ownPictureFilter(pictureFormatRow(PictureFormat::Jpeg)), "JPEG Image File (*.jpg) (*.jpg)");
    EXPECT_EQ(oneOf(std::vector<std::string_view>{"one"}), "one");
    // An empty list gives an empty string rather than a stray separator.
    EXPECT_EQ(oneOf(std::vector<std::string_view>{}), "");
}
