/*
 * Guesses a file extension from the leading bytes of data. The public entry cuts the input to its
 * first 2048 bytes, and identify tries an ordered list of signatures, returning the extension of
 * the first match. Comparisons at fixed offsets go through equalAt, which ignores ASCII letter
 * case and fails when the input is too short; searches inside the first 256, 500 or 2048 bytes are
 * byte-exact. The ftyp, compound-document and PDF cases hand over to helpers that look deeper, and
 * a helper that returns null lets the later checks run.
 */
#include "Kakuchoshi.h"

#include <QByteArrayView>

namespace Kakuchoshi {

namespace {

using Bytes = QByteArrayView;

// Only A to Z are folded; bytes at or above 0x80 are left as they are, so binary signature bytes
// still compare exactly.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// The bytes at offset equal the signature, ASCII letters in either case; an
// input that ends before the signature does not match.
bool equalAt(Bytes data, qsizetype offset, Bytes signature)
{
    // Written as size minus offset so that a large offset cannot overflow the sum. Example: a
    // 6-byte input at offset 4 against "ftyp" fails, because 2 < 4.
    if (offset < 0 || data.size() - offset < signature.size())
        return false;
    for (qsizetype i = 0; i < signature.size(); ++i)
        if (asciiLower(data[offset + i]) != asciiLower(signature[i]))
            return false;
    return true;
}

bool startsWith(Bytes data, Bytes signature)
{
    return equalAt(data, 0, signature);
}

// Byte-exact search in a window.
bool contains(Bytes window, Bytes needle)
{
    // Unlike equalAt, letter case counts here, which is why some checks list both spellings.
    return window.indexOf(needle) >= 0;
}

// Gives an explicit length, which signatures holding a zero byte need: a plain C string would end
// at that byte.
Bytes raw(const char *bytes, qsizetype size)
{
    return Bytes(bytes, size);
}

// Reads the brand at offset 8, after "ftyp" at offset 4, and returns null for an unknown brand so
// that identify goes on. The row with a null extension depends on a further search: any of the
// listed marks in the first 500 bytes gives 3gp, otherwise mp4. Example: bytes 8 to 10 reading
// "M4V" or "m4v" match the row that gives "m4v".
const char *brand(Bytes data)
{
    struct Brand
    {
        const char *key;
        const char *extension;
    };
    // Order matters: the first equal row wins. Keys of three or two letters
    // compare the brand's first three or two bytes only.
    static const Brand brands[] = {
        {"isom", "mp4"}, {"mp42", "mp4"}, {"mp41", "mp4"}, {"avc1", "mp4"}, {"iso2", "mp4"},
        {"mmp4", nullptr}, {"mp71", "mp4"}, {"MSNV", "mp4"}, {"MDAS", "mp4"}, {"MDS", "mp4"},
        {"MDX", "mp4"}, {"3g2", "3g2"}, {"3ge", "3gp"}, {"3gp", "3gp"}, {"3gg", "3gp"},
        {"3gr", "3gp"}, {"3gs", "3gp"}, {"dvr", "dvb"}, {"F4V", "f4v"}, {"F4P", "f4p"},
        {"F4A", "f4a"}, {"F4B", "f4b"}, {"JP2", "jp2"}, {"jpm", "jpm"}, {"jpx", "jpx"},
        {"KDDI", "3g2"}, {"M4A", "m4a"}, {"M4B", "m4b"}, {"M4P", "m4p"}, {"M4V", "m4v"},
        {"qt", "mov"}};
    const Bytes first500 = data.first(qMin<qsizetype>(data.size(), 500));
    for (const Brand &b : brands) {
        // Only the key's own length is compared, so the key "3gp" also matches a four-letter brand
        // that begins with those three letters.
        if (!equalAt(data, 8, Bytes(b.key)))
            continue;
        if (b.extension)
            return b.extension;
        for (const char *mark : {"3gp", "3g2a", "3ge", "3gg", "3gr", "3gs"})
            if (contains(first500, Bytes(mark)))
                return "3gp";
        return "mp4";
    }
    return nullptr;
}

const char *compoundDocument(Bytes data)
{
    // The subtype probe starts at byte 509, so an input of 509 bytes or fewer has no subtype.
    if (data.size() <= 509)
        return nullptr;
    const Bytes run = data.sliced(509, qMin<qsizetype>(20, data.size() - 509));
    qsizetype first = 0;
    // Leading 0xFF bytes inside the 20-byte run are skipped, and the next three bytes become the
    // subtype.
    while (first < run.size() && uchar(run[first]) == 0xFF)
        ++first;
    const Bytes subtype = first < run.size() ? run.sliced(first, qMin<qsizetype>(3, run.size() - first))
                                             : run;
    struct Key
    {
        const char *bytes;
        const char *extension;
    };
    static const Key keys[] = {{"\xEC\xA5\xC1", "doc"}, {"\x09\x08\x10", "xls"},
                               {"\xFD\xFF\xFF", "xls"}, {"\x00\x6E\x1E", "ppt"},
                               {"\xA0\x46\x1D", "ppt"}};
    // Exactly three bytes must remain. Example: if the bytes from 509 are FF FF EC A5 C1, then
    // first is 2, the subtype is EC A5 C1, and the result is "doc".
    for (const Key &key : keys)
        if (subtype.size() == 3 && equalAt(subtype, 0, raw(key.bytes, 3)))
            return key.extension;
    return nullptr;
}

// The two creator markers may sit anywhere in the window. For the CreatorTool tag, only the value
// is checked: at most 30 bytes after the tag, cut at the next '<'. Example: ":CreatorTool>Adobe
// Illustrator<" gives the value "Adobe Illustrator".
bool illustratorPdf(Bytes first2048)
{
    if (contains(first2048, "/Creator (Adobe Illustrator")
        || contains(first2048, "%%Creator: Adobe Illustrator"))
        return true;
    const Bytes tool = ":CreatorTool>";
    const qsizetype at = first2048.indexOf(tool);
    if (at < 0)
        return false;
    const qsizetype start = at + tool.size();
    Bytes value = first2048.sliced(start, qMin<qsizetype>(30, first2048.size() - start));
    const qsizetype lt = value.indexOf('<');
    if (lt >= 0)
        value = value.first(lt);
    return contains(value, "Adobe Illustrator");
}

// When the first four bytes match, the answer rests on "JFIF" at offset 6 alone. The JPEG8BIM and
// Exif searches apply only to inputs that start differently.
bool jpeg(Bytes data, Bytes first256)
{
    if (startsWith(data, "\xFF\xD8\xFF\xE0"))
        return equalAt(data, 6, "JFIF");
    return contains(first256, "JPEG8BIM") || contains(first256, "Exif");
}

// The first check that hits returns, so earlier tests shadow later ones. "H.264/MPEG-4" anywhere
// in the first 500 bytes beats even an ftyp box, and a PDF made by Illustrator gives "ai" only
// because it is tested before the plain "pdf" check.
const char *identify(Bytes data)
{
    const Bytes w256 = data.first(qMin<qsizetype>(data.size(), 256));
    const Bytes w500 = data.first(qMin<qsizetype>(data.size(), 500));
    const Bytes w2048 = data.first(qMin<qsizetype>(data.size(), 2048));

    if (contains(w500, "H.264/MPEG-4"))
        return "mp4";
    if (equalAt(data, 4, "ftyp"))
        if (const char *ext = brand(data))
            return ext;
    if (startsWith(data, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        if (const char *ext = compoundDocument(data))
            return ext;
    if (contains(w500, "<html>") || contains(w500, "<HTML>"))
        return "html";
    if (startsWith(data, "%!PS-Adobe-")) {
        // "EPSF-" must appear within the first 23 bytes; any other "%!PS-Adobe-" file is taken as
        // "ai".
        if (contains(data.first(qMin<qsizetype>(data.size(), 23)), "EPSF-"))
            return "eps";
        return "ai";
    }
    if (startsWith(data, "%PDF-") && illustratorPdf(w2048))
        return "ai";
    if (startsWith(data, raw("\x00\x00MMXPRa", 8)))
        return "qxd";
    if (jpeg(data, w256))
        return "jpg";
    if (startsWith(data, "GIF89a") || startsWith(data, "GIF87a"))
        return "gif";
    if (startsWith(data, "BM"))
        return "bmp";
    if (startsWith(data, "8BPS"))
        return "psd";
    if (startsWith(data, "\x89PNG\r\n\x1A"))
        return "png";
    if (startsWith(data, "%PDF-"))
        return "pdf";
    if (startsWith(data, "PK\x03\x04"))
        return "zip";
    if (equalAt(data, 2, "-lh5-"))
        return "lzh";
    if (startsWith(data, "\x1F\x8B\x08\x08"))
        return contains(data.first(qMin<qsizetype>(data.size(), 25)), "tar") ? "tgz" : "gz";
    if (startsWith(data, "\x78\x01\x73\x0D\x62\x62"))
        return "dmg";
    if (startsWith(data, "Rar!"))
        return "rar";
    if (startsWith(data, raw("\x4D\x5A\x90\x00\x03\x00\x00\x00\x04\x00", 10)))
        return "exe";
    if (startsWith(data, "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9"))
        return "wmv";
    if (contains(w500, "vidsWMV") || contains(w500, "vidswmv"))
        return "wmv";
    if (startsWith(data, "FLV\x01\x05"))
        return "flv";
    if (startsWith(data, "FWS\x04"))
        return "swf";
    if (contains(w500, "vidsDIVX") || contains(w500, "vidsdivx") || contains(w500, "DX50"))
        return "divx";
    for (const char *mark : {"vidsmjpg", "XVID", "vidsx264", "vidsmp43", "vidsMP43"})
        if (contains(w500, mark))
            return "avi";
    if (startsWith(data, raw("\x00\x00\x01\xBA\x21\x00\x01", 7))
        || startsWith(data, raw("\x00\x00\x01\xBA\x44\x00\x04", 7)))
        return "mpg";
    if (startsWith(data, "ID3"))
        return "mp3";
    if (startsWith(data, "{\\rtf"))
        return "rtf";
    if (startsWith(data, "StuffIt "))
        return "sit";
    if (startsWith(data, "StuffIt!"))
        return "sitx";
    if (startsWith(data, "\x78\x5E\x73\x0D\x62\x62\x60\x60"))
        return "dmg";
    if (startsWith(data, "\x78\xDA") || startsWith(data, "\x78\x01"))
        return "dmg";
    if (contains(w500, "disk imagS") && contains(w500, "HFS"))
        return "dmg";
    // Offset 1024 lies inside the 2048-byte cut, so this check can still be reached from
    // MG_KakuchoshiHanbetu.
    if (equalAt(data, 1024, "BD"))
        return "img";
    if (startsWith(data, "AC")
        && (startsWith(data, "AC1.50") || startsWith(data, "AC2.10") || startsWith(data, "AC10")))
        return "dwg";
    if (contains(w2048, "disk image") && contains(w2048, "Apple_HFS"))
        return "dmg";
    return nullptr;
}

} // namespace

QString MG_KakuchoshiHanbetu(const QByteArray &data)
{
    // No check sees past byte 2048. Empty input matches nothing, identify returns null, and the
    // result is an empty string.
    const char *extension = identify(Bytes(data).first(qMin<qsizetype>(data.size(), 2048)));
    return extension ? QString::fromLatin1(extension) : QString();
}

} // namespace Kakuchoshi
