// The modder's directions of vantor-tool: every game format into its editable form and back to
// the same bytes, through the game's own readers and writers; and the input it refuses.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "audio/wave_sound.h"
#include "platform/image_file.h"
#include "resources/bmp.h"
#include "resources/model.h"
#include "resources/msk.h"
#include "resources/picture.h"
#include "resources/scene_description.h"
#include "resources/targa_writer.h"
#include "resources/text_table.h"
#include "resources/tiff_picture.h"
#include "resources/wav.h"
#include "resources/zbf.h"
#include "tests/resources/resource_test_support.h"
#include "tests/tools/tool_run.h"
#include "tools/common/png_image.h"

namespace {

// Row y of the picture starts at byte y * w * 3, and each channel byte comes from the position and
// the seed and wraps through the uint8_t cast. For example, with seed 1 the pixel at x = 2, y = 1
// gets 9, 10 and (2 ^ 1) + 1 = 4. Different seeds make the files of one test differ.
RgbPicture pattern(int w, int h, int seed) {
    // The cast makes w * h * 3 a size_t product.
    RgbPicture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* c = p.rgb.data() + (static_cast<size_t>(y) * w + x) * 3;
            c[0] = static_cast<uint8_t>(x * 4 + seed);
            c[1] = static_cast<uint8_t>(y * 3 + seed * 7);
            c[2] = static_cast<uint8_t>((x ^ y) + seed);
        }
    return p;
}

// The file, its editable form by `out_args`, and the file made again from it, compared byte for
// byte.
void expect_same_bytes_back(const std::string& game_file, const std::string& inspect,
                            const std::string& convert) {
    // The non-empty check matters here: a missing file would read back as empty, and empty equals
    // empty would pass the final comparison.
    const std::vector<uint8_t> original = read_back(game_file);
    ASSERT_FALSE(original.empty()) << game_file;
    std::string err;
    // The inspect command writes the editable form. Only its status is checked; its output files
    // are what `convert` reads.
    ToolRun out = tool(inspect, &err);
    ASSERT_EQ(out.status, 0) << inspect << ": " << err;
    // Removing the game file means the convert command has to write it anew. A convert that wrote
    // nothing would otherwise leave the original in place and pass.
    std::filesystem::remove(game_file);
    ToolRun back = tool(convert, &err);
    ASSERT_EQ(back.status, 0) << convert << ": " << err;
    EXPECT_EQ(read_back(game_file), original) << convert;
}

} // namespace

// Covers extracting every entry and a single one, packing back to identical bytes, the names a
// pack refuses, and a damaged table.
TEST(Modding, ArchivesExtractEveryEntryAndPackOnlyReachableNames) {
    ScratchDir dir;
    // Two entries of one name (in different case) and a loose file that would win in the game.
    write_archive("data.res", {{"data/a.txt", bytes_of("first")},
                               {"data/sub/b.bin", bytes_of("bb")},
                               {"DATA/A.TXT", bytes_of("second")}});
    write_file("data/a.txt", "loose");
    // Entries are written under their stored names, below the --to folder.
    ToolRun x = tool("res extract data.res --to out");
    ASSERT_EQ(x.status, 0) << x.out;
    EXPECT_EQ(read_back("out/data/a.txt"), bytes_of("first"));
    EXPECT_EQ(read_back("out/data/sub/b.bin"), bytes_of("bb"));
    // The third entry has the first entry's name in other letters, so it gets the "~2" suffix;
    // both files therefore stay apart on a file system that ignores case.
    EXPECT_EQ(read_back("out/DATA/A.TXT~2"), bytes_of("second"));
    // The report marks entry 2 unreachable and names entry 0 as the one that wins its name.
    EXPECT_EQ(x.json.find("entries.2.reachable")->number(), 0);
    EXPECT_EQ(number(x.json, "entries.2.shadowed_by"), 0);
    // Extracting one named entry matches the name without regard to case, but writes the file
    // under the stored name.
    ASSERT_EQ(tool("res extract data.res data/SUB/b.bin --to one").status, 0);
    EXPECT_EQ(read_back("one/data/sub/b.bin"), bytes_of("bb"));
    EXPECT_FALSE(std::filesystem::exists("one/data/a.txt"));
    // A name with no entry gives status 1.
    EXPECT_EQ(tool("res extract data.res data/none --to one").status, 1);

    // Packed again, extracted again: the same files.
    std::filesystem::remove("out/DATA/A.TXT~2");
    ASSERT_EQ(tool("res pack again.res out/data").status, 1) << "the archive's name decides";
    // The result is packed, extracted, removed and packed again, and the two archives must be
    // byte-identical. For the same files the tool must therefore produce the same layout every
    // time.
    ASSERT_EQ(tool("res pack data.res out/data").status, 0);
    const std::vector<uint8_t> packed = read_back("data.res");
    ASSERT_EQ(tool("res extract data.res --to out2").status, 0);
    EXPECT_EQ(read_back("out2/data/a.txt"), bytes_of("first"));
    std::filesystem::remove("data.res");
    ASSERT_EQ(tool("res pack data.res out2/data").status, 0);
    EXPECT_EQ(read_back("data.res"), packed) << "extracted and packed again: the same archive";
    EXPECT_EQ(tool("cat data/SUB/b.bin").out, "bb") << "the game's lookup finds the entry";

    // Names the game could never reach are refused, with the names in the message.
    write_file("mod/data/Zones.txt", "a");
    write_file("mod/data/zones.txt", "b");
    std::string err;
    EXPECT_EQ(tool("res pack data.res mod/data", &err).status, 1);
    EXPECT_NE(err.find("data/Zones.txt and data/zones.txt differ only in letter case"),
              std::string::npos)
        << err;
    // A file under textures/128x128 is refused in textures.res, and the message says it may only
    // be a loose file.
    write_file("tex/textures/128x128/hero.bmp", "a");
    EXPECT_EQ(tool("res pack textures.res tex/textures", &err).status, 1);
    EXPECT_NE(err.find("loose file only"), std::string::npos) << err;
    // The 130-character name is refused, and the message names the 127 limit.
    write_file("long/data/" + std::string(130, 'x'), "a");
    EXPECT_EQ(tool("res pack data.res long/data", &err).status, 1);
    EXPECT_NE(err.find("at most 127"), std::string::npos) << err;

    // A hostile table: data outside the file and a name leaving the folder.
    std::vector<uint8_t> bad;
    // A valid table is built first; the first entry's name climbs out of the extraction folder.
    // One byte is then overwritten.
    ASSERT_TRUE(encode_archive(
        std::vector<ArchiveFile>{{"../evil", bytes_of("x")}, {"data/far", bytes_of("y")}}, bad));
    bad[4 + 136 + 128] = 0xFF; // the second entry's offset far past the end
    write_file("bad.res", bad);
    // Extraction gives status 1 and writes neither file. "evil" is checked in the scratch folder
    // because hostile/../evil resolves there.
    EXPECT_EQ(tool("res extract bad.res --to hostile").status, 1);
    EXPECT_FALSE(std::filesystem::exists("evil"));
    EXPECT_FALSE(std::filesystem::exists("hostile/data/far"));
}

// Every picture role is made into a PNG and back to the same bytes. The test also covers strips,
// the tool picture, the game's loaders, palette reduction, the device bitmap and refused sizes.
TEST(Modding, EveryPictureKindComesBackAsTheSameBytes) {
    ScratchDir dir;
    write_file("gfx/scr_001/lamp.bmp", encode_bmp24(pattern(7, 30, 1))); // odd width: padding
    write_file("textures/128x128/hero.bmp", encode_bmp24(pattern(128, 128, 2)));
    write_file("textures/galo.bmp", encode_bmp24(pattern(64, 64, 3)));
    write_file("gfx/tools/tool003.bmp", encode_bmp24(pattern(92, 152, 4)));
    // Each palette entry is i * (c + 1), wrapped to a byte, so the three channels differ.
    Bmp8Picture texture;
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) texture.palette[i][c] = static_cast<uint8_t>(i * (c + 1));
    for (size_t k = 0; k < texture.indices.size(); ++k)
        texture.indices[k] = static_cast<uint8_t>(k * 7 / 5);
    write_file("textures/hero.bmp", encode_bmp8(texture));
    // The alpha of pixel k is k wrapped to a byte, so pixel 5 has alpha 5, which is checked below.
    std::vector<uint8_t> alpha(40 * 20);
    for (size_t k = 0; k < alpha.size(); ++k) alpha[k] = static_cast<uint8_t>(k);
    write_file("textures/puzzl/11.tga", encode_targa(pattern(40, 20, 5), &alpha, {}));
    write_file("textures/fire03.raw", encode_fire_frame(pattern(26, 26, 6)));

    const char* files[] = {"gfx/scr_001/lamp.bmp", "textures/128x128/hero.bmp",
                           "textures/galo.bmp",    "gfx/tools/tool003.bmp",
                           "textures/hero.bmp",    "textures/puzzl/11.tga",
                           "textures/fire03.raw"};
    // Each file is turned into a PNG and back, and the bytes are compared.
    for (const std::string f : files)
        expect_same_bytes_back(f, "picture " + f + " --png p.png", "picture p.png --to " + f);
    // A strip of three frames from three pictures, or one picture of stacked frames.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(
            write_png("f" + std::to_string(k) + ".png", RgbImage{16, 10, pattern(16, 10, k).rgb}));
    // Three 16x10 PNGs make one strip. The report gives a frame height of 10, one source picture's
    // height.
    ToolRun strip = tool("picture f0.png f1.png f2.png --to amovie/scr_001/wheel.bmp");
    ASSERT_EQ(strip.status, 0);
    EXPECT_EQ(number(strip.json, "frame_height"), 10);
    ASSERT_EQ(tool("picture amovie/scr_001/wheel.bmp --png w.png").status, 0);
    // The strip's PNG is split back into 3 frames and must give the same bitmap as the strip made
    // from separate files.
    ASSERT_EQ(tool("picture w.png --to w2.bmp --frames 3").status, 0);
    EXPECT_EQ(read_back("w2.bmp"), read_back("amovie/scr_001/wheel.bmp"));
    // w.png holds three frames of 10 rows. Asking for 4 frames as a strip is refused with status
    // 1.
    EXPECT_EQ(tool("picture w.png --to w3.bmp --role strip --frames 4").status, 1);
    // The tool picture from its two images.
    ASSERT_TRUE(write_png("large.png", RgbImage{92, 88, pattern(92, 88, 1).rgb}));
    ASSERT_TRUE(write_png("icon.png", RgbImage{64, 64, pattern(64, 64, 2).rgb}));
    // The tool picture is made from a 92x88 large image and a 64x64 icon.
    ASSERT_EQ(tool("picture large.png icon.png --to gfx/tools/tool004.bmp").status, 0);
    DisplayDevice dev;
    SurfacePtr surface;
    make_display(dev, 32);
    // The game's own surface loader reads the result. Its height of 152 is 88 + 64, the same
    // height as tool003's 92x152 above.
    ASSERT_TRUE(load_picture_surface(dev, surface, "gfx/tools/tool004.bmp"));
    EXPECT_EQ(surface->height, 152);

    // The game's loaders take what the tool made.
    PaletteTexture palette;
    EXPECT_TRUE(load_palette_texture(palette, "textures/hero.bmp"));
    Image targa;
    std::vector<uint8_t> tga;
    ASSERT_TRUE(read_image_file("textures/puzzl/11.tga", tga));
    ASSERT_TRUE(decode_targa(tga, targa));
    EXPECT_TRUE(targa.has_alpha);
    // The top byte of argb is the alpha, so pixel 5 reads 5, as written in the alpha array.
    EXPECT_EQ(targa.argb[5] >> 24, 5u);

    // A picture of more than 256 colours is reduced to a palette for an 8-bit texture.
    ASSERT_TRUE(write_png("many.png", RgbImage{256, 256, pattern(256, 256, 1).rgb}));
    ToolRun many = tool("picture many.png --to textures/many.bmp");
    ASSERT_EQ(many.status, 0);
    EXPECT_EQ(many.json.find("role")->string(), "palette");
    EXPECT_EQ(many.json.find("quantized")->number(), 1);
    EXPECT_TRUE(load_palette_texture(palette, "textures/many.bmp"));

    // An 8-bit bitmap other than 256x256 is no software texture; the device's reader takes it.
    std::vector<uint8_t> small8(1078 + 8, 0);
    const uint8_t header[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0x36, 4, 0, 0, 40,
                              0,   0,   0, 4, 0, 0, 0, 2, 0, 0, 0,    1, 0, 8, 0};
    std::copy(std::begin(header), std::end(header), small8.begin());
    small8[54 + 4 * 3 + 2] = 200; // colour 3 is red
    small8[1078 + 1] = 3;         // the bottom row's second pixel
    write_file("textures/glow.bmp", small8);
    ToolRun device8 = tool("picture textures/glow.bmp --png g.png");
    ASSERT_EQ(device8.status, 0);
    // The report names this bitmap a device bitmap, not a palette texture.
    EXPECT_EQ(device8.json.find("kind")->string(), "device_bitmap");
    RgbImage g;
    ASSERT_TRUE(read_png("g.png", g));
    // (1 * 4 + 1) * 3 is the red byte of row 1, column 1 in a picture four pixels wide, the pixel
    // painted with colour 3.
    EXPECT_EQ(g.rgb[(1 * 4 + 1) * 3], 200);

    // A picture of the wrong size for its role is refused, saying so.
    ASSERT_TRUE(write_png("small.png", RgbImage{100, 80, pattern(100, 80, 0).rgb}));
    std::string err;
    // The refusal message gives the picture's size and the size the role needs.
    EXPECT_EQ(tool("picture small.png --to textures/hero.bmp", &err).status, 1);
    EXPECT_NE(err.find("100x80; an 8-bit texture must be 256x256"), std::string::npos) << err;
    // Every other fixed-size role refuses the 100x80 picture with status 1 as well.
    for (const char* target : {"data/scr_001.tif", "textures/128x128/x.bmp", "textures/fire00.raw",
                               "gfx/tools/tool009.bmp", "textures/galo.bmp"})
        EXPECT_EQ(tool(std::string("picture small.png --to ") + target).status, 1) << target;
    // Status 2 marks a request the command does not take, such as a .png target or an unknown
    // role. Status 1 is for input the command reads and refuses.
    EXPECT_EQ(tool("picture small.png --to x.png").status, 2);
    write_file("notpng.png", "not a picture");
    // A file with a .png name but no PNG content is refused with status 1.
    EXPECT_EQ(tool("picture notpng.png --to x.bmp").status, 1);
    EXPECT_EQ(tool("picture small.png --to x.bmp --role nothing").status, 2);
}

// Covers the scene picture (JPEG and uncompressed TIFF), the depth files, the walk map and a
// whole-scene load.
TEST(Modding, ScenePicturesDepthAndWalkMapsRoundTrip) {
    ScratchDir dir;
    const RgbPicture scene = pattern(640, 480, 9);
    std::vector<uint8_t> tif;
    ASSERT_TRUE(encode_tiff(scene, TiffCompression::jpeg, 92, tif));
    write_file("data/scr_005.tif", tif);
    ASSERT_EQ(tool("picture data/scr_005.tif --png s.png").status, 0);
    ToolRun t = tool("picture s.png --to new/scr_005.tif");
    ASSERT_EQ(t.status, 0);
    // The converter keeps JPEG compression for a scene picture made from a PNG.
    EXPECT_EQ(t.json.find("compression")->string(), "jpeg");
    RgbPicture first, second;
    ASSERT_TRUE(decode_tiff(tif, first));
    ASSERT_TRUE(read_tiff_picture("new/scr_005.tif", second));
    // Decoded, encoded again at the same quality and decoded: within JPEG's tolerance.
    double total = 0;
    int worst = 0;
    for (size_t k = 0; k < first.rgb.size(); ++k) {
        // The uint8_t bytes become int before the subtraction, so abs sees the real difference and
        // not a wrapped one.
        const int d = std::abs(first.rgb[k] - second.rgb[k]);
        total += d;
        worst = std::max(worst, d);
    }
    // The mean difference per channel byte must stay under 2 and the worst under 40, JPEG loss
    // after a second encoding.
    EXPECT_LT(total / static_cast<double>(first.rgb.size()), 2.0);
    EXPECT_LE(worst, 40);
    // With quality 0 no JPEG is used. s.png holds exactly the pixels decoded from the first TIFF,
    // so these must come back unchanged.
    ASSERT_EQ(tool("picture s.png --to flat.tif --quality 0").status, 0);
    RgbPicture flat;
    ASSERT_TRUE(read_tiff_picture("flat.tif", flat));
    EXPECT_EQ(flat.rgb, first.rgb) << "uncompressed keeps the pixels";

    std::vector<uint16_t> depth(k_depth_pixels);
    std::vector<float> depth_float(k_depth_pixels);
    for (size_t k = 0; k < k_depth_pixels; ++k) {
        // The depth is 20000 + column * 3 + row * 17, with 640 pixels a row; pixel 641 (row 1,
        // column 1) gets 20020. The float depth is 2.5 + column * 0.125, so column 8 gives 3.5.
        depth[k] = static_cast<uint16_t>(20000 + k % 640 * 3 + k / 640 * 17);
        depth_float[k] = 2.5f + static_cast<float>(k % 640) * 0.125f;
    }
    std::vector<uint8_t> zbf, msk;
    ASSERT_TRUE(encode_zbf(std::span<const uint16_t, k_depth_pixels>(depth), zbf));
    ASSERT_TRUE(encode_msk(std::span<const float, k_depth_pixels>(depth_float), msk));
    write_file("data/scr_005.zbf", zbf);
    write_file("data/scr_005m.msk", msk);
    std::vector<uint8_t> walk(320 * 240, 0);
    // Every seventh byte is set: 9 where k is a multiple of 3 (k = 0, 21, ...) and 255 otherwise
    // (k = 7, 14, ...). All other bytes stay 0.
    for (size_t k = 0; k < walk.size(); k += 7) walk[k] = k % 3 ? 255 : 9;
    write_file("data/scr_005m.raw", walk);
    expect_same_bytes_back("data/scr_005.zbf", "depth data/scr_005.zbf --png d.png",
                           "depth d.png --to data/scr_005.zbf");
    expect_same_bytes_back("data/scr_005m.msk", "depth data/scr_005m.msk --raw d.raw",
                           "depth d.raw --to data/scr_005m.msk");
    // The msk file must come back the same from both the raw and the PFM form.
    expect_same_bytes_back("data/scr_005m.msk", "depth data/scr_005m.msk --pfm d.pfm",
                           "depth d.pfm --to data/scr_005m.msk");
    expect_same_bytes_back("data/scr_005m.raw", "walkmap data/scr_005m.raw --png w.png",
                           "walkmap w.png --to data/scr_005m.raw");
    ToolRun w = tool("walkmap data/scr_005m.raw");
    // The reported blocked_line count equals the number of 255 bytes, so the 9s and 0s are not
    // counted in it.
    EXPECT_EQ(number(w.json, "blocked_line"),
              static_cast<double>(std::count(walk.begin(), walk.end(), 255)));
    // The game's scene loader takes the whole scene the tool made.
    std::filesystem::rename("new/scr_005.tif", "data/scr_005.tif");
    EXPECT_EQ(tool("scene 5").status, 0);

    // Wrong kinds of picture are refused; a cut depth file is reported damaged.
    std::string err;
    // s.png is an RGB picture, so depth refuses it and names the kind of PNG it needs.
    EXPECT_EQ(tool("depth s.png --to x.zbf", &err).status, 1);
    EXPECT_NE(err.find("16-bit grey PNG"), std::string::npos) << err;
    // s.png is 640x480, and the message names the 320x240 size a walk map needs.
    EXPECT_EQ(tool("walkmap s.png --to x.raw", &err).status, 1);
    EXPECT_NE(err.find("320x240"), std::string::npos) << err;
    write_file("short.raw", std::vector<uint8_t>(100));
    EXPECT_EQ(tool("depth short.raw --to x.msk").status, 1);
    // A zbf cut to a third of its length is refused with status 1.
    zbf.resize(zbf.size() / 3);
    write_file("cut.zbf", zbf);
    EXPECT_EQ(tool("depth cut.zbf --png c.png").status, 1);
}

// Covers models, text tables, scene descriptions and sounds: each goes to its editable form and
// back, with the edits and inputs that are refused.
TEST(Modding, ModelsTablesDescriptionsAndSounds) {
    ScratchDir dir;
    ModelPartSource part;
    part.material = 2;
    part.reserved[3] = 7;
    part.vertex_indices = {0, 1, 2, 2, 1, 0};
    part.uv_indices = {0, 1, 1, 1, 1, 0};
    // Values such as 1e-7 and 1.0f / 3 need many digits as text, so the JSON must keep every float
    // exact for the bytes to come back the same.
    part.positions = {{1.1f, 2.2f, -3.3f}, {0.1f, 1e-7f, 4}, {5, 6, 7.25f}};
    part.normals = {{0.577f, 0.577f, 0.577f}, {0, 1, 0}, {-1, 0, 0}};
    part.uvs = {{0.3f, 0.7f}, {1.0f / 3, 0.99f}};
    part.frames = {Matrix::identity(), look_at({1, 2, 3}, {0, 0, 0}, {0, 1, 0})};
    write_file("models/m.ani", encode_model(std::vector<ModelPartSource>{part, part}));
    ToolRun m = tool("model models/m.ani");
    ASSERT_EQ(m.status, 0);
    // Without --to, the model command prints its JSON source. That source is kept as the file to
    // convert back.
    write_file("m.json", m.out);
    expect_same_bytes_back("models/m.ani", "model models/m.ani", "model m.json --to models/m.ani");
    Model loaded;
    std::vector<uint8_t> ani = read_back("models/m.ani");
    EXPECT_TRUE(decode_model(ani, 1, true, loaded));
    // An index out of range is refused before the game would refuse it.
    std::string text = m.out;
    // The 19 characters of "\"vertex_indices\": [" lead to the first index. Its 0 becomes 9, the
    // value the message names.
    text.replace(text.find("\"vertex_indices\": [") + 19, 1, "9");
    write_file("bad.json", text);
    std::string err;
    EXPECT_EQ(tool("model bad.json --to bad.ani", &err).status, 1);
    EXPECT_NE(err.find("vertex_indices[0] is 9 but the part has 3 vertices"), std::string::npos)
        << err;
    write_file("broken.json", "{\"parts\": [");
    // Truncated JSON is refused, and no output file is left behind.
    EXPECT_EQ(tool("model broken.json --to bad.ani").status, 1);
    EXPECT_FALSE(std::filesystem::exists("bad.ani"));

    // The lines hold an empty text, an accented letter and a character outside the 16-bit range.
    // Their numbers are not in order.
    const std::vector<std::pair<int, std::u16string>> lines = {
        {1, u"Bonjour."}, {13, u"Quel sommeil ! \u00c9teint."}, {2, u""}, {40, u"\U0001F525 feu"}};
    write_file("data/dialog.txt", encode_text_table(lines));
    ToolRun all = tool("table data/dialog.txt");
    ASSERT_EQ(all.status, 0);
    EXPECT_EQ(number(all.json, "count"), 4);
    // lines.1 is the second line, number 13, which the JSON gives as UTF-8.
    EXPECT_EQ(all.json.find("lines.1.text")->string(), "Quel sommeil ! \xC3\x89teint.");
    expect_same_bytes_back("data/dialog.txt", "table data/dialog.txt --text d.txt",
                           "table d.txt --to data/dialog.txt");
    // A line edited in the text is the line the game finds.
    write_file("d.txt", "13 Quel r\xC3\xAAve !\r\n40 feu\n");
    ASSERT_EQ(tool("table d.txt --to data/dialog.txt").status, 0);
    EXPECT_EQ(tool("table data/dialog.txt 13").json.find("text")->string(), "Quel r\xC3\xAAve !\r");
    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {"1 a\n1 b\n", "line number 1 was given already on line 1"},
        {"5 one\rtwo\n", "line break"},
        {"x text\n", "does not start with a line number"},
        {"7\ttext\n", "followed by one blank"},
        {"8 \xFF\n", "not valid UTF-8"},
    };
    // Each malformed text gives status 1 and a message about its fault.
    for (const auto& r : refused) {
        write_file("t.txt", r.text);
        EXPECT_EQ(tool("table t.txt --to t.tab", &err).status, 1) << r.text;
        EXPECT_NE(err.find(r.message), std::string::npos) << err;
    }

    // Texts longer than the game shows are written, with a warning of where they will be cut.
    write_file("t.txt", "1 " + std::string(80, 'a') + "\n");
    // An 80-character line is written (status 0). The warning names the 63 code units a tool name
    // shows.
    EXPECT_EQ(tool("table t.txt --to data/tools.txt", &err).status, 0);
    EXPECT_NE(err.find("63 code units a tool name shows"), std::string::npos) << err;

    SceneDescriptionSource desc;
    desc.eye = {10.5f, -200, 35};
    desc.target = {0, 0, 12.125f};
    desc.angle = 42;
    desc.scale = 1.75f;
    desc.ambient = {10, 20, 30};
    desc.fires.push_back({{1, 2, 3}, 1.5f, 2, 0.25f, 1, 0});
    desc.point_lights.push_back({{4, 5, 6}, 80, 255, 128, 0});
    desc.spot_lights.push_back({1, {7, 8, 9}, {0, 0, 0}, 25, 10, 20, 30});
    write_file("data/scr_002.txt", encode_scene_description(desc));
    ToolRun source = tool("scene-desc data/scr_002.txt --source");
    ASSERT_EQ(source.status, 0);
    // The spot light's angle of 25 is read back from the source JSON.
    EXPECT_EQ(number(source.json, "spot_lights.0.angle"), 25);
    write_file("d.json", source.out);
    expect_same_bytes_back("data/scr_002.txt", "scene-desc data/scr_002.txt --source",
                           "scene-desc d.json --to data/scr_002.txt");
    text = source.out;
    // "\"red\": 255" is exactly 10 characters. It is replaced so the red value becomes 300,
    // outside 0..255.
    text.replace(text.find("\"red\": 255"), 10, "\"red\": 300");
    write_file("d2.json", text);
    EXPECT_EQ(tool("scene-desc d2.json --to x.txt", &err).status, 1);
    EXPECT_NE(err.find("point_lights[0].red must be a whole number 0..255"), std::string::npos)
        << err;
    write_file("half.txt", "CAMERA (1,2,3) (4,5,6) (30) (1)\r\nSCALE (2)\r\n");
    ToolRun half = tool("scene-desc half.txt --source");
    EXPECT_EQ(half.status, 1);
    // With only the CAMERA and SCALE sections, reading fails with status 1, but the report still
    // gives the 2 sections it read.
    EXPECT_EQ(number(half.json, "sections_read"), 2);

    const std::vector<uint8_t> samples(400, 0x80);
    write_file("sound/a.wav", encode_wav({2, 22050, 16, 0}, samples));
    ToolRun wave = tool("wave sound/a.wav");
    ASSERT_EQ(wave.status, 0);
    // 400 bytes of two 16-bit channels are 4 bytes a frame, so 100 frames.
    EXPECT_EQ(number(wave.json, "frames"), 100);
    EXPECT_EQ(wave.json.find("accepted")->number(), 1);
    write_file("sound/b.wav", encode_wav({3, 22050, 16, 0}, samples));
    // Three channels are refused, and the message gives the count.
    EXPECT_EQ(tool("wave sound/b.wav", &err).status, 1);
    EXPECT_NE(err.find("3 channels"), std::string::npos) << err;
    write_file("sound/c.wav", encode_wav({1, 22050, 24, 0}, samples));
    EXPECT_EQ(tool("wave sound/c.wav", &err).status, 1);
    // 24-bit samples are refused, and the message gives the bit count.
    EXPECT_NE(err.find("24 bits"), std::string::npos) << err;
}

// Every command prints help, an unknown command gives status 2, and bytes of no format are
// refused.
TEST(Modding, EveryCommandHasHelpAndRefusesHostileFilesWithAMessage) {
    ScratchDir dir;
    for (const char* command :
         {"config", "make-demo", "res", "cat", "picture", "scene-desc", "scene", "zbf", "msk",
          "depth", "walkmap", "model", "table", "save", "wave", "film"}) {
        ToolRun help = tool(std::string(command) + " --help");
        EXPECT_EQ(help.status, 0) << command;
        // The help text must name vantor-tool.
        EXPECT_NE(help.out.find("vantor-tool"), std::string::npos) << command;
    }
    EXPECT_EQ(tool("--help").status, 0);
    EXPECT_EQ(tool("nothing").status, 2);

    // Bytes that are none of the formats, under every name: refused (1), never a crash.
    std::vector<uint8_t> junk(3000);
    // The junk bytes are k * 131 + 7, wrapped to a byte.
    for (size_t k = 0; k < junk.size(); ++k) junk[k] = static_cast<uint8_t>(k * 131 + 7);
    junk[28] = 8; // an 8-bit bitmap's bit count
    // The same junk is written under every name, so each reader gets bytes of no format.
    for (const char* name : {"x.bmp", "x.tga", "x.tif", "textures/fire02.raw", "x.zbf", "xm.msk",
                             "x.ani", "x.wav", "x.res", "x.sav", "x.png", "x.json"})
        write_file(name, junk);
    const char* commands[] = {
        "picture x.bmp --png o.png",
        "picture x.tga --png o.png",
        "picture x.tif --png o.png",
        "model x.ani",
        "wave x.wav",
        "save x.sav",
        "picture x.png --to o.bmp",
        "model x.json --to o.ani",
        "scene-desc x.json --to o.txt",
        "depth x.png --to o.zbf",
        "walkmap x.png --to o.raw",
        "res extract x.res --to o",
    };
    for (const char* c : commands) {
        std::string err;
        // A refusal needs both status 1 and a message on the error stream.
        EXPECT_EQ(tool(c, &err).status, 1) << c;
        EXPECT_FALSE(err.empty()) << c;
    }
    for (const char* c : {"picture textures/fire02.raw --png o.png", "depth x.zbf --png o.png",
                          "depth xm.msk --raw o.raw", "table x.bmp"}) {
        const int status = tool(c).status;
        // These commands may take the junk as data of their kind. Status 0 and status 1 both pass;
        // any other status fails.
        EXPECT_TRUE(status == 0 || status == 1) << c << " " << status;
    }
}
