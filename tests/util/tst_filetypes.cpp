/*
 * Qt tests for two extension lookups: myglobal::MG_ContentType maps a MIME type string to an
 * extension, and Kakuchoshi::MG_KakuchoshiHanbetu names an extension from the leading bytes of
 * file data. The anonymous-namespace helpers build input: bytes turns integers into raw bytes,
 * ftyp and compound build headers with marks at fixed offsets, and padTo pushes a mark to an exact
 * offset. Each data function feeds rows to a slot that compares one call against the expected
 * extension, an empty string meaning no match. The last slot checks that only the first 2048 bytes
 * matter.
 */
#include "util/Kakuchoshi.h"
#include "util/myglobal.h"

#include <QtTest>

namespace {

// Each int is narrowed to char, so values up to 0xFF become one raw byte each rather than an
// encoded sequence.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A media file header: size, "ftyp", then the brand.
QByteArray ftyp(const QByteArray &brand, const QByteArray &rest = QByteArray())
{
    // The brand starts at offset 8, after the four size bytes and "ftyp"; with a four-byte brand,
    // rest starts at offset 12.
    return bytes({0, 0, 0, 0x20}) + "ftyp" + brand + rest;
}

// A compound document whose sub-type bytes stand at offset 512.
QByteArray compound(const QByteArray &subtype)
{
    QByteArray data = bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1});
    data.append(QByteArray(501, '\0'));   // up to offset 509
    data.append(QByteArray(3, '\xFF'));   // 509..511
    // The 8 + 501 + 3 bytes before it place subtype at offset 512.
    data.append(subtype);
    data.append(QByteArray(40, 'q'));
    return data;
}

// Takes data by value and pads the copy; data already at or over size comes back unchanged, never
// cut.
QByteArray padTo(QByteArray data, qsizetype size, char fill = ' ')
{
    if (data.size() < size)
        data.append(QByteArray(size - data.size(), fill));
    return data;
}

} // namespace

class FileTypesTest : public QObject
{
    Q_OBJECT

private slots:
    void contentType_data();
    void contentType();
    void content_data();
    void content();
    void onlyTheHeadCounts();
};

void FileTypesTest::contentType_data()
{
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("extension");

    QTest::newRow("text/html") << "text/html" << "html";
    // Lookup ignores case but must match the whole string, so any parameter after ';' makes a
    // table row miss.
    QTest::newRow("upper case") << "TEXT/HTML" << "html";
    QTest::newRow("mixed case") << "Text/Html" << "html";
    QTest::newRow("tsv") << "text/tab-separated-values" << "tsv";
    QTest::newRow("plain") << "text/plain" << "txt";
    QTest::newRow("parameters match no row") << "text/html; charset=UTF-8" << "";
    QTest::newRow("pdf with parameter") << "application/pdf; q=1" << "";
    QTest::newRow("pdf") << "application/pdf" << "pdf";
    QTest::newRow("x-compress") << "application/x-compress" << "z";
    QTest::newRow("activexdocument") << "application/activexdocument" << "vdb";
    // Table rows match exactly: "java-archiver" is found, "java-archive" is not.
    QTest::newRow("java-archiver exact") << "application/java-archiver" << "jar";
    QTest::newRow("java-archive is not") << "application/java-archive" << "";
    QTest::newRow("octet-stream") << "application/octet-stream" << "";
    // An image type with a table row uses it: image/jpeg gives "jpg", not the subtype "jpeg".
    QTest::newRow("image row") << "image/jpeg" << "jpg";
    QTest::newRow("image x-ms-bmp") << "image/x-ms-bmp" << "bmp";
    QTest::newRow("image png") << "image/png" << "png";
    QTest::newRow("image PNG lowered") << "image/PNG" << "png";
    // An image type without a row falls back to its subtype, lowered and with a leading "x-"
    // dropped, so "image/x-icon" gives "icon".
    QTest::newRow("image x- dropped") << "image/x-icon" << "icon";
    QTest::newRow("image svg+xml") << "image/svg+xml" << "svg+xml";
    QTest::newRow("image pjpeg") << "image/pjpeg" << "pjpeg";
    // The fallback keeps parameters verbatim, whereas table lookups fail on them.
    QTest::newRow("image parameters kept") << "image/gif; a=b" << "gif; a=b";
    // An empty subtype or a missing slash gives no extension, even for image.
    QTest::newRow("image, empty subtype") << "image/" << "";
    QTest::newRow("no slash") << "text" << "";
    QTest::newRow("image, no slash") << "image" << "";
    QTest::newRow("second slash ends subtype") << "text/html/x" << "html";
    // No "vide/mpeg" row exists, yet it gives "mpg" like video/mpeg, so a "vide" major type is
    // looked up as video.
    QTest::newRow("vide is video") << "vide/mpeg" << "mpg";
    QTest::newRow("video vnd exact") << "video/vnd" << "viv";
    // Video rows match whole strings too: "video/vnd" hits, "video/vnd.vivo" does not.
    QTest::newRow("video vnd.vivo") << "video/vnd.vivo" << "";
    QTest::newRow("audio basic") << "audio/basic" << "au";
    QTest::newRow("realaudio plugin") << "audio/x-pn-realaudio-plugin" << "rpm";
    // Audio and video types without a row get no fallback, unlike image types.
    QTest::newRow("audio mp4") << "audio/mp4" << "";
    QTest::newRow("video mp4") << "video/mp4" << "";
    QTest::newRow("video quicktime") << "video/quicktime" << "";
    QTest::newRow("multipart") << "multipart/form-data" << "";
    QTest::newRow("empty") << "" << "";

    // Every row of the table, in its order.
    static const char *const table[][2] = {
        {"text/html", "html"}, {"text/sgml", "sgml"}, {"text/tab-separated-values", "tsv"},
        {"text/plain", "txt"}, {"text/xml", "xml"}, {"application/pdf", "pdf"},
        {"application/postscript", "ps"}, {"application/rtf", "rtf"}, {"application/x-tex", "tex"},
        {"application/java-archiver", "jar"}, {"application/mac-compactpro", "cpt"},
        {"application/gzip", "gz"}, {"application/x-gzip", "gz"},
        {"application/mac-binhex40", "hqx"}, {"application/x-sh", "sh"},
        {"application/x-shar", "shar"}, {"application/x-stuffit", "sit"},
        {"application/x-tar", "tar"}, {"application/x-compress", "z"}, {"application/zip", "zip"},
        {"application/x-zip-compressed", "zip"}, {"application/x-director", "swa"},
        {"application/mspowerpoint", "ppt"}, {"application/ppt", "ppt"},
        {"application/x-shockwave-flash", "swf"}, {"application/x-perl", "pl"},
        {"application/activexdocument", "vdb"}, {"image/x-bmp", "bmp"}, {"image/x-ms-bmp", "bmp"},
        {"image/cgm", "cgm"}, {"image/jpeg", "jpg"}, {"image/x-targa", "tga"},
        {"image/tiff", "tif"}, {"image/x-bitmap", "bmp"}, {"audio/basic", "au"},
        {"audio/midi", "mid"}, {"audio/x-midi", "mid"}, {"audio/mpeg", "mp3"},
        {"audio/x-mpeg", "mp3"}, {"audio/x-pn-realaudio-plugin", "rpm"},
        {"audio/x-pn-realaudio", "rm"}, {"video/x-ms-asf", "asf"}, {"video/x-msvideo", "avi"},
        {"video/vnd", "viv"}, {"video/mpeg", "mpg"}, {"video/x-mpeg", "mpg"}, {"video/flv", "flv"},
        {"vide/x-ms-asf", "asf"}, {"vide/x-msvideo", "avi"}, {"vide/vnd", "viv"},
        {"vide/x-mpeg", "mpg"}, {"vide/flv", "flv"}};
    // Each table row becomes its own test row named after its MIME type, so a failure names the
    // row.
    for (const auto &row : table)
        QTest::addRow("table %s", row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void FileTypesTest::contentType()
{
    QFETCH(QString, mime);
    QFETCH(QString, extension);
    QCOMPARE(myglobal::MG_ContentType(mime), extension);
}

void FileTypesTest::content_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("extension");

    // Data shorter than any mark, even one byte of a two-byte mark, gives no extension.
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("one byte of BM") << QByteArray("B") << "";
    // Some marks ignore letter case ("bm", "%pdf"); the html mark below does not.
    QTest::newRow("bmp, letters ignore case") << QByteArray("bm....") << "bmp";
    QTest::newRow("pdf, letters ignore case") << QByteArray("%pdf-1.4\n") << "pdf";
    // All-lower or all-upper "<html" counts, and not only at the start; mixed case gives nothing.
    QTest::newRow("Html tag is no html mark") << QByteArray("x<Html>y") << "";
    QTest::newRow("html") << QByteArray("<!DOCTYPE x>\n<html>") << "html";
    QTest::newRow("HTML") << QByteArray("<HTML><BODY>") << "html";
    // The H.264 text is found after four filler bytes, not only at the start.
    QTest::newRow("H.264 text") << QByteArray("....H.264/MPEG-4 AVC") << "mp4";
    // brands
    QTest::newRow("isom") << ftyp("isom") << "mp4";
    QTest::newRow("M4A") << ftyp("M4A ") << "m4a";
    QTest::newRow("m4a lower") << ftyp("m4a ") << "m4a";
    QTest::newRow("M4VH") << ftyp("M4VH") << "m4v";
    QTest::newRow("qt") << ftyp("qt  ") << "mov";
    QTest::newRow("3gr6") << ftyp("3gr6") << "3gp";
    QTest::newRow("KDDI") << ftyp("KDDI") << "3g2";
    QTest::newRow("jp2 lower") << ftyp("jp2 ") << "jp2";
    // An mmp4 brand is refined by a later "3gp4" (here at offset 20): with it the result is "3gp",
    // without it "mp4".
    QTest::newRow("mmp4 with 3gp4") << ftyp("mmp4", "xxxxmmp43gp4") << "3gp";
    QTest::newRow("mmp4 alone") << ftyp("mmp4", "xxxx") << "mp4";
    // An unknown brand does not end detection; later checks still run, so an html mark after it
    // decides.
    QTest::newRow("unknown brand goes on") << ftyp("heic") << "";
    QTest::newRow("unknown brand, later test") << ftyp("heic", "<html>") << "html";
    // A two-byte "qt" at the data's end still matches the "qt  " row, while a lone "q" matches
    // nothing.
    QTest::newRow("two-byte brand") << ftyp("qt") << "mov";
    QTest::newRow("brand cut short") << ftyp("q") << "";
    QTest::newRow("brand field missing") << bytes({0, 0, 0, 0x20}) + "ftyp" << "";
    // Every brand row, in its order; three- and two-letter keys ignore what follows.
    static const char *const brands[][2] = {
        {"isom", "mp4"}, {"mp42", "mp4"}, {"mp41", "mp4"}, {"avc1", "mp4"}, {"iso2", "mp4"},
        {"mp71", "mp4"}, {"MSNV", "mp4"}, {"MDAS", "mp4"}, {"MDSx", "mp4"}, {"MDXx", "mp4"},
        {"3g2a", "3g2"}, {"3ge6", "3gp"}, {"3gp4", "3gp"}, {"3gg6", "3gp"}, {"3gr6", "3gp"},
        {"3gs7", "3gp"}, {"dvr1", "dvb"}, {"F4V ", "f4v"}, {"F4P ", "f4p"}, {"F4A ", "f4a"},
        {"F4B ", "f4b"}, {"JP2 ", "jp2"}, {"jpm ", "jpm"}, {"jpx ", "jpx"}, {"KDDI", "3g2"},
        {"M4A ", "m4a"}, {"M4B ", "m4b"}, {"M4P ", "m4p"}, {"M4V ", "m4v"}, {"qt  ", "mov"}};
    // Each brand row becomes a test row named after the brand, built with ftyp so the brand sits
    // at offset 8.
    for (const auto &row : brands)
        QTest::addRow("brand %s", row[0]) << ftyp(row[0]) << QString::fromLatin1(row[1]);
    // compound documents
    QTest::newRow("doc") << compound(bytes({0xEC, 0xA5, 0xC1})) << "doc";
    QTest::newRow("xls") << compound(bytes({0x09, 0x08, 0x10})) << "xls";
    QTest::newRow("xls FD") << compound(bytes({0xFD, 0xFF, 0xFF})) << "xls";
    QTest::newRow("ppt 00") << compound(bytes({0x00, 0x6E, 0x1E})) << "ppt";
    QTest::newRow("ppt A0") << compound(bytes({0xA0, 0x46, 0x1D})) << "ppt";
    QTest::newRow("other sub-type goes on") << compound(bytes({0x01, 0x02, 0x03})) << "";
    // Inserting six bytes at 20 moves the sub-type to 518 and leaves zeros at 512, so no sub-type
    // matches and the html mark decides.
    QTest::newRow("compound, then html") << compound(bytes({0x01, 0x02, 0x03})).insert(20, "<html>") << "html";
    // left(510) ends before offset 512 and left(514) keeps only two of the three sub-type bytes;
    // both give nothing.
    QTest::newRow("compound cut at 510") << compound("").left(510) << "";
    QTest::newRow("compound cut inside sub-type") << compound(bytes({0xEC, 0xA5, 0xC1})).left(514) << "";
    // 0xFF at offset 512 starts no accepted sub-type; the "xls FD" row needs 0xFD there.
    QTest::newRow("compound all FF") << compound(QByteArray(30, '\xFF')) << "";
    // PostScript and PDF
    QTest::newRow("eps") << QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n") << "eps";
    // A "%!PS" start without EPSF near it gives "ai"; in the next row EPSF sits ten bytes later
    // than in the eps row and is missed.
    QTest::newRow("ai from PostScript") << QByteArray("%!PS-Adobe-3.0\n%%Creator: x") << "ai";
    QTest::newRow("EPSF too late") << QByteArray("%!PS-Adobe-3.0          EPSF-3.0") << "ai";
    QTest::newRow("ai, Creator") << QByteArray("%PDF-1.5\n/Creator (Adobe Illustrator CS6)") << "ai";
    QTest::newRow("ai, %%Creator") << QByteArray("%PDF-1.5\n%%Creator: Adobe Illustrator(R) 16") << "ai";
    QTest::newRow("ai, CreatorTool") << QByteArray("%PDF-1.6\n<xmp:CreatorTool>Adobe Illustrator CC</xmp:CreatorTool>") << "ai";
    // The creator name must directly follow the CreatorTool tag; the same name elsewhere in the
    // data does not count.
    QTest::newRow("CreatorTool names another") << QByteArray("%PDF-1.6\n<xmp:CreatorTool>Word</xmp:CreatorTool> Adobe Illustrator") << "pdf";
    // padTo makes 2035 bytes, so the 13-byte ":CreatorTool>" ends exactly at 2048 and the name
    // after it lies outside the window, giving "pdf".
    QTest::newRow("CreatorTool at window end") << padTo("%PDF-1.6", 2048 - 13) + ":CreatorTool>Adobe Illustrator" << "pdf";
    // Here "/Creator" itself starts at offset 2048, outside the window.
    QTest::newRow("creator beyond 2048 bytes") << padTo("%PDF-1.5\n", 2048) + "/Creator (Adobe Illustrator" << "pdf";
    QTest::newRow("plain pdf") << QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3") << "pdf";
    // This mark sits at offset 2, after two zero bytes.
    QTest::newRow("qxd") << bytes({0, 0}) + "MMXPRa" << "qxd";
    // JPEG
    QTest::newRow("JFIF") << bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}) + "JFIF" << "jpg";
    QTest::newRow("Exif") << bytes({0xFF, 0xD8, 0xFF, 0xE1, 0, 0x10}) + "Exif" << "jpg";
    // With 0xE0 as fourth byte, "JFIF" must follow at offset 6; "Exif" further on does not rescue
    // it.
    QTest::newRow("E0 without JFIF, Exif later") << bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}) + "JFXX Exif" << "";
    QTest::newRow("JPEG8BIM") << QByteArray("....JPEG8BIM") << "jpg";
    QTest::newRow("gif87a") << QByteArray("GIF87a") << "gif";
    QTest::newRow("gif89a") << QByteArray("GIF89a....") << "gif";
    QTest::newRow("psd") << QByteArray("8BPS") << "psd";
    QTest::newRow("png") << bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) << "png";
    // Seven of the eight signature bytes are enough.
    QTest::newRow("png, seven bytes") << bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}) << "png";
    QTest::newRow("zip") << QByteArray("PK\x03\x04") << "zip";
    QTest::newRow("lzh") << QByteArray("..-lh5-") << "lzh";
    // The text after the ten header bytes decides: ending ".tar" gives "tgz", otherwise "gz"; with
    // 0x00 as fourth byte nothing matches.
    QTest::newRow("tgz") << bytes({0x1F, 0x8B, 0x08, 0x08, 1, 2, 3, 4, 0, 3}) + "x.tar" << "tgz";
    QTest::newRow("gz") << bytes({0x1F, 0x8B, 0x08, 0x08, 1, 2, 3, 4, 0, 3}) + "x.txt" << "gz";
    QTest::newRow("gz without name") << bytes({0x1F, 0x8B, 0x08, 0x00, 1, 2, 3, 4}) + "tar" << "";
    QTest::newRow("rar") << QByteArray("Rar!\x1A\x07") << "rar";
    QTest::newRow("exe") << bytes({0x4D, 0x5A, 0x90, 0, 3, 0, 0, 0, 4, 0}) << "exe";
    QTest::newRow("wmv") << bytes({0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9}) << "wmv";
    // After "RIFF" the code at offset 8 decides; the "vids" forms match in either case for WMV3,
    // DIVX and MP43.
    QTest::newRow("wmv in avi") << QByteArray("RIFF....vidsWMV3") << "wmv";
    QTest::newRow("wmv in avi, lower case") << QByteArray("RIFF....vidswmv3") << "wmv";
    QTest::newRow("flv") << QByteArray("FLV\x01\x05") << "flv";
    QTest::newRow("swf") << QByteArray("FWS\x04") << "swf";
    QTest::newRow("divx") << QByteArray("RIFF....DX50") << "divx";
    QTest::newRow("divx vidsDIVX") << QByteArray("RIFF....vidsDIVX") << "divx";
    QTest::newRow("divx vidsdivx") << QByteArray("RIFF....vidsdivx") << "divx";
    QTest::newRow("avi xvid") << QByteArray("RIFF....XVID") << "avi";
    QTest::newRow("avi mjpg") << QByteArray("RIFF....vidsmjpg") << "avi";
    QTest::newRow("avi x264") << QByteArray("RIFF....vidsx264") << "avi";
    QTest::newRow("avi mp43") << QByteArray("RIFF....vidsmp43") << "avi";
    QTest::newRow("avi MP43") << QByteArray("RIFF....vidsMP43") << "avi";
    // The fifth byte may be 0x44 or 0x21; both give "mpg".
    QTest::newRow("mpg") << bytes({0, 0, 1, 0xBA, 0x44, 0, 4}) << "mpg";
    QTest::newRow("mpg 21") << bytes({0, 0, 1, 0xBA, 0x21, 0, 1}) << "mpg";
    QTest::newRow("mp3") << QByteArray("ID3\x03") << "mp3";
    QTest::newRow("rtf") << QByteArray("{\\rtf1\\ansi") << "rtf";
    QTest::newRow("sit") << QByteArray("StuffIt (c)") << "sit";
    QTest::newRow("sitx") << QByteArray("StuffIt!") << "sitx";
    QTest::newRow("dmg 78 DA") << bytes({0x78, 0xDA, 1}) << "dmg";
    QTest::newRow("dmg 78 01") << bytes({0x78, 0x01}) << "dmg";
    QTest::newRow("dmg 78 5E") << bytes({0x78, 0x5E, 0x73, 0x0D, 0x62, 0x62, 0x60, 0x60}) << "dmg";
    QTest::newRow("dmg disk imagS") << QByteArray("xxdisk imagS HFS") << "dmg";
    // padTo puts "BD" at offsets 1024 and 1025; with only "B" there nothing matches.
    QTest::newRow("img") << padTo("y", 1024, '\x01') + "BD" << "img";
    QTest::newRow("img, one byte short") << padTo("y", 1024, '\x01') + "B" << "";
    // Only the versions shown match: AC1.50, AC2.10 and AC1015; AC1.40 and a bare "AC" do not.
    QTest::newRow("dwg AC1.50") << QByteArray("AC1.50") << "dwg";
    QTest::newRow("dwg AC2.10") << QByteArray("AC2.10") << "dwg";
    QTest::newRow("dwg, other version") << QByteArray("AC1.40") << "";
    QTest::newRow("dwg AC10") << QByteArray("AC1015") << "dwg";
    QTest::newRow("AC alone") << QByteArray("AC") << "";
    // The mark starts at offset 1500, inside the first 2048 bytes.
    QTest::newRow("Apple_HFS") << padTo("y", 1500, '\x01') + "disk image Apple_HFS" << "dmg";
    // order settles ties
    QTest::newRow("exe holding html") << bytes({0x4D, 0x5A, 0x90, 0, 3, 0, 0, 0, 4, 0}) + "<html>" << "html";
    QTest::newRow("zip holding html") << QByteArray("PK\x03\x04<html>") << "html";
    QTest::newRow("Illustrator pdf over pdf") << QByteArray("%PDF-1.4 %%Creator: Adobe Illustrator") << "ai";
    QTest::newRow("H.264 over a brand") << ftyp("M4A ", "H.264/MPEG-4") << "mp4";
    QTest::newRow("html in a gif") << QByteArray("GIF89a<html>") << "html";
}

void FileTypesTest::content()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, extension);
    QCOMPARE(Kakuchoshi::MG_KakuchoshiHanbetu(data), extension);
}

void FileTypesTest::onlyTheHeadCounts()
{
    // Nothing past the first 2048 bytes is read; a first read of 256 bytes
    // can never name an image by the mark at 1024.
    const QByteArray image = padTo("y", 1024, '\x01') + "BD" + QByteArray(100000, '\x02');
    QCOMPARE(Kakuchoshi::MG_KakuchoshiHanbetu(image), QStringLiteral("img"));
    QCOMPARE(Kakuchoshi::MG_KakuchoshiHanbetu(image.left(256)), QString());
    // padTo makes exactly 2048 bytes, so "<html>" starts at offset 2048 and is never seen.
    QCOMPARE(Kakuchoshi::MG_KakuchoshiHanbetu(padTo("x", 2048) + "<html>"), QString());
}

QTEST_GUILESS_MAIN(FileTypesTest)
#include "tst_filetypes.moc"
