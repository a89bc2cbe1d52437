/*
 * Checks the pictures built into the binary: their sizes, the knob and LED frame strips, the logo
 * drawing, and that the drawing code in PedalArt still produces the committed files. Pictures are
 * looked up by resource name through decode, and a knob's position is measured back from its
 * pixels by pointerAngle, so the strips are held against PedalArt::knobAngle and not against
 * stored copies. The regeneration test works on files on disk instead, in a temporary folder that
 * it removes at the end. The last test composes the whole face and writes it as a PNG for a person
 * to look at.
 */
#include "BinaryData.h"
#include "PedalArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::Image decode (const char* name)
{
    // An unknown name gives a null image instead of an error, so the tests that measure a picture
    // assert isValid first. The image cache saves decoding a large strip again for each call.
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

// The angle of a knob frame's pointer, from the bright pixels of its cap (radians clockwise
// from straight up).
double pointerAngle (const juce::Image& strip, int frame)
{
    // Frames are square and stacked downwards, so the strip's width is also a frame's height and
    // frame n starts at row n * size.
    const auto size = strip.getWidth();
    const auto centre = size / 2.0;
    double sx = 0, sy = 0;

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const auto c = strip.getPixelAt (x, frame * size + y);
            const auto dx = x + 0.5 - centre, dy = y + 0.5 - centre;
            // The radius is a fraction of the frame's width, so one ring fits both strip sizes:
            // 0.12 to 0.33 is about 17 to 47 pixels of 142, and 12 to 34 of 104.
            const auto r = std::hypot (dx, dy) / size;

            if (r > 0.12 && r < 0.33 && c.getBrightness() > 0.75f)
            {
                sx += dx;
                sy += dy;
            }
        }

    // The summed offsets point towards the bright pixels. Image rows grow downwards, hence -sy: a
    // pointer straight up gives 0, and one to the right (sx > 0, sy = 0) gives pi / 2.
    return std::atan2 (sx, -sy);
}
} // namespace

TEST (Art, EveryPictureHasItsSizeAndDecodes)
{
    struct Case
    {
        const char* resource;
        int width, height;
    };

    // The knob strips hold 128 square frames: 142 * 128 = 18176 and 104 * 128 = 13312. The LED
    // strip holds two frames of 31 rows.
    const Case cases[] = {
        { "background_png", 1400, 1080 },   { "pedal_png", 488, 879 },       { "footswitchup_png", 493, 584 },
        { "footswitchdown_png", 493, 584 }, { "led_png", 29, 62 },           { "knobtone_png", 142, 18176 },
        { "knobdrive_png", 142, 18176 },    { "knoblevel_png", 104, 13312 }, { "makerlogo_png", 165, 32 },
        { "comparea_png", 112, 44 },        { "compareb_png", 112, 44 },
    };

    for (const auto& c : cases)
    {
        const auto image = decode (c.resource);
        ASSERT_TRUE (image.isValid()) << c.resource;
        EXPECT_EQ (image.getWidth(), c.width) << c.resource;
        EXPECT_EQ (image.getHeight(), c.height) << c.resource;
    }

    int size = 0;
    const auto* svg = BinaryData::getNamedResource ("logo_svg", size);
    ASSERT_NE (svg, nullptr);
    auto logo = juce::Drawable::createFromImageData (svg, (size_t) size);
    ASSERT_NE (logo, nullptr);
    const auto bounds = logo->getDrawableBounds();
    EXPECT_TRUE (juce::Rectangle<float> (722.0f, 134.0f).contains (bounds));
    EXPECT_GT (bounds.getWidth(), 600.0f);
    EXPECT_GT (bounds.getHeight(), 100.0f);
    // FacePreview recolours the logo by replacing exactly this black, so another fill in the file
    // would leave the logo unchanged there.
    EXPECT_TRUE (juce::String::fromUTF8 (svg, size).contains ("fill=\"#000000\""));
}

TEST (Art, KnobFramesRotateOverTheTravel)
{
    for (const auto* resource : { "knobtone_png", "knobdrive_png", "knoblevel_png" })
    {
        const auto strip = decode (resource);
        ASSERT_TRUE (strip.isValid());
        const auto size = strip.getWidth();
        ASSERT_EQ (strip.getHeight(), size * PedalArt::numKnobFrames);

        // Below the least angle atan2 can return, -pi, so the first frame passes the comparison.
        auto previous = -10.0;
        for (int frame = 0; frame < PedalArt::numKnobFrames; ++frame)
        {
            const auto angle = pointerAngle (strip, frame);
            EXPECT_GT (angle, previous) << resource << " frame " << frame;
            // 0.06 radians is about 3.4 degrees, while 300 degrees over 127 steps is about 2.4 a
            // frame. The tolerance alone would let neighbours swap, which is why the angles must
            // also grow strictly.
            EXPECT_NEAR (angle, PedalArt::knobAngle (frame), 0.06) << resource << " frame " << frame;
            previous = angle;
        }

        EXPECT_NEAR (juce::radiansToDegrees (pointerAngle (strip, PedalArt::numKnobFrames - 1) - pointerAngle (strip, 0)), 300.0, 3.0);

        const auto first = strip.getClippedImage ({ 0, 0, size, size });
        const auto second = strip.getClippedImage ({ 0, size, size, size });
        // Neighbouring frames must differ in at least one pixel; both loops stop at the first one
        // found.
        bool differ = false;
        for (int y = 0; y < size && !differ; ++y)
            for (int x = 0; x < size && !differ; ++x)
                differ = first.getPixelAt (x, y) != second.getPixelAt (x, y);
        EXPECT_TRUE (differ) << resource;
    }
}

TEST (Art, LedFramesAreLitAndDark)
{
    const auto strip = decode ("led_png");
    ASSERT_TRUE (strip.isValid());
    const auto lit = strip.getPixelAt (14, 15);
    // Row 46 is 31 + 15, the same spot in the second frame as row 15 in the first.
    const auto dark = strip.getPixelAt (14, 46);
    EXPECT_GT (lit.getBrightness(), dark.getBrightness() + 0.3f);
    EXPECT_GT (lit.getRed(), 200);
    EXPECT_GT (lit.getRed(), lit.getGreen() * 2);
}

TEST (Art, GeneratorReproducesTheCommittedFiles)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the committed art's lettering is drawn by Linux's font rasteriser, which the Windows build does not use";
#endif
    juce::TemporaryFile folder ("", juce::TemporaryFile::useHiddenFile);
    const auto resources = juce::File (TARNWICK_RESOURCES_DIR);
    ASSERT_EQ (PedalArt::writeAll (resources.getChildFile ("Fonts"), folder.getFile()), juce::String());

    for (const auto& name : PedalArt::fileNames())
    {
        juce::MemoryBlock fresh, committed;
        ASSERT_TRUE (folder.getFile().getChildFile (name).loadFileAsData (fresh));
        ASSERT_TRUE (resources.getChildFile ("Images").getChildFile (name).loadFileAsData (committed)) << name;
        // Whole files are compared, not pixels, so a change in the PNG compression shows up here
        // as well.
        EXPECT_TRUE (fresh == committed) << name << " differs from its generator's output: run make art";
    }

    // The temporary name was used for a folder, and deleting a folder as a plain file fails while
    // it has contents.
    folder.getFile().deleteRecursively();
}

TEST (Art, FacePreview)
{
    // The whole face as the main window lays it out, at the default editor size, for a look.
    juce::Image face (juce::Image::ARGB, 1400, 1080, true);
    {
        // The inner scope ends the graphics context, and with it the drawing, before the image is
        // rescaled.
        juce::Graphics g (face);
        g.drawImageAt (decode ("background_png"), 0, 0);
        g.drawImageAt (decode ("pedal_png"), 456, 101);

        const auto frame = [] (const juce::Image& strip, int index) {
            return strip.getClippedImage ({ 0, index * strip.getWidth(), strip.getWidth(), strip.getWidth() });
        };

        g.drawImageAt (frame (decode ("knobtone_png"), 40), 512, 172);
        g.drawImageAt (frame (decode ("knobdrive_png"), 100), 748, 172);
        g.drawImageAt (frame (decode ("knoblevel_png"), 64), 650, 286);
        g.drawImageAt (decode ("led_png").getClippedImage ({ 0, 0, 29, 31 }), 688, 158);
        g.drawImageAt (decode ("footswitchup_png"), 454, 410);

        int size = 0;
        const auto* svg = BinaryData::getNamedResource ("logo_svg", size);
        auto logo = juce::Drawable::createFromImageData (svg, (size_t) size);
        logo->replaceColour (juce::Colours::black, juce::Colour (0xfff0e9de));
        logo->setTransformToFit ({ 24.0f, 24.0f, 0.24f * 722.0f, 0.24f * 134.0f }, juce::RectanglePlacement::centred);
        logo->draw (g, 1.0f);
    }

    const auto preview = face.rescaled (700, 540, juce::Graphics::highResamplingQuality);
    const auto file = juce::File (TARNWICK_ARTEFACTS_DIR).getChildFile ("face-preview.png");
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    // JUCE opens an existing file for appending, so without the rewind and the truncation a second
    // run would add its picture behind the old one.
    out.setPosition (0);
    out.truncate();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (preview, out));
    EXPECT_EQ (preview.getWidth(), 700);
}
