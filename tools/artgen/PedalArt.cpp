/*
 * Paints the plug-in's pictures in code and saves them as PNG files and one SVG. writeAll loads
 * the bold font, calls the picture functions in turn and stores each result under its entry in
 * fileNames. Shared measures tie the pictures together: the footswitch repeats the enclosure
 * through the body's own routine, shifted to line up, and the knob strips take their angles from
 * one rule. The random generators have fixed seeds, so the grain and speckle do not change from
 * run to run.
 */
#include "PedalArt.h"

namespace PedalArt
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

const juce::Colour orangeLight (0xfff28a2e), orangeMid (0xffe0661a), orangeDark (0xffa9470c);
const juce::Colour ink (0xff2a1a10);
constexpr float bodyCorner = 36.0f;

juce::Path bodyShape()
{
    juce::Path p;
    // The outline is inset by 1 from the picture's edge, and the gradients, sheen and inner line
    // that are measured from its bounds follow that inset.
    p.addRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float) bodyWidth, (float) bodyHeight).reduced (1.0f), bodyCorner);
    return p;
}

// The enclosure, drawn with its top-left corner at origin; used by the body and by the lower
// half that the footswitch picture repeats.
void drawEnclosure (juce::Graphics& g, juce::Point<float> origin)
{
    juce::Graphics::ScopedSaveState state (g);
    // From here on everything is in body coordinates. A negative origin slides the lower part of
    // the enclosure into a smaller picture, and the saved state takes the shift off again on
    // return.
    g.addTransform (juce::AffineTransform::translation (origin));

    const auto shape = bodyShape();
    const auto bounds = shape.getBounds();

    // Powder-coated orange, lit from the top left.
    juce::ColourGradient paint (orangeLight, bounds.getX(), bounds.getY(), orangeDark, bounds.getRight(), bounds.getBottom(), false);
    paint.addColour (0.45, orangeMid);
    g.setGradientFill (paint);
    g.fillPath (shape);

    // A fine, fixed speckle gives the coating some texture.
    {
        // The clip ends with this block. The edge stroke further down is 3 wide and centred on the
        // outline, so it would lose its outer half if the clip still held.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (shape);
        // The body and the footswitch both run this sequence from the same seed, so the specks
        // match where the two pictures overlap. Each speck takes its random values in a set order:
        // x, y, light or dark, strength. Adding or moving a draw shifts every speck after it.
        juce::Random random (7);

        for (int i = 0; i < 9000; ++i)
        {
            const auto x = random.nextFloat() * (float) bodyWidth;
            const auto y = random.nextFloat() * (float) bodyHeight;
            const auto light = random.nextBool();
            g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (0.05f + 0.05f * random.nextFloat()));
            g.fillRect (x, y, 1.2f, 1.2f);
        }

        // Sheen across the upper half.
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.18f), 0.0f, 0.0f, juce::Colours::white.withAlpha (0.0f), 0.0f, 420.0f, false);
        // The white fades to nothing at y 420, where the filled strip ends, so the sheen has no
        // visible lower edge.
        g.setGradientFill (sheen);
        g.fillRect (bounds.withHeight (420.0f));
    }

    // Bevelled edge: light on the top and left, shade on the bottom and right.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.55f), 0.0f, 0.0f, juce::Colours::black.withAlpha (0.55f),
                                             bounds.getRight(), bounds.getBottom(), false));
    g.strokePath (shape, juce::PathStrokeType (3.0f));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // Moved in by 6 with a corner radius of 36 - 6 = 30, the inner line keeps its corners
    // concentric with the outline.
    g.drawRoundedRectangle (bounds.reduced (6.0f), bodyCorner - 6.0f, 1.5f);
}

// Draws a shadow, a domed head and a cross slot, all scaled from radius except the shadow's offset
// and the rim's width. The angle is in radians.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    const auto r = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (r.translated (1.0f, 1.5f));
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xfff4f4f4), r.getX(), r.getY(), juce::Colour (0xff6e6e6e), r.getRight(), r.getBottom(), false));
    g.fillEllipse (r);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.drawEllipse (r, 0.8f);

    juce::Path slot;
    slot.addRoundedRectangle (-radius * 0.75f, -radius * 0.13f, radius * 1.5f, radius * 0.26f, radius * 0.1f);
    slot.addRoundedRectangle (-radius * 0.13f, -radius * 0.75f, radius * 0.26f, radius * 1.5f, radius * 0.1f);
    g.setColour (juce::Colour (0xff2b2b2b));
    // The slot is built around the origin, so the rotation turns it about its own middle before it
    // is moved to the screw's place.
    g.fillPath (slot, juce::AffineTransform::rotation (slotAngle).translated (centre));
}

void drawCaption (juce::Graphics& g, const juce::Typeface::Ptr& bold, const juce::String& text, juce::Point<float> centre, float height)
{
    juce::Font font (bold);
    font.setHeight (height);
    font.setExtraKerningFactor (0.12f);
    // Callers place a caption by its middle. The box is 240 wide whatever the text, and text too
    // wide for it is not shortened with dots.
    const auto area = juce::Rectangle<float> (240.0f, height * 1.4f).withCentre (centre);
    g.setFont (font);
    g.setColour (ink.withAlpha (0.88f));
    g.drawText (text, area, juce::Justification::centred, false);
}

// A knob's seat printed on the enclosure: a ring of scale dots over the knob's travel.
void drawScale (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    for (int i = 0; i <= 10; ++i)
    {
        // Eleven dots stand 30 degrees apart from -150 to 150, with 0 pointing straight up at i =
        // 5; the two ends and the middle get the larger dot. The range is written out here and not
        // taken from knobTravelDegrees, so a change of travel must be made in both places.
        const auto angle = juce::degreesToRadians (-150.0f + 30.0f * (float) i);
        // Sine for x and negative cosine for y turn an angle measured clockwise from the top into
        // screen coordinates, where y grows downward. The knob's ridges and pointer use the same
        // convention.
        const auto p = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius;
        const auto dot = (i == 0 || i == 10 || i == 5) ? 3.2f : 2.2f;
        g.setColour (ink.withAlpha (0.8f));
        g.fillEllipse (juce::Rectangle<float> (dot * 2.0f, dot * 2.0f).withCentre (p));
    }
}

// The image starts fully transparent, which the pictures with rounded shapes rely on around their
// edges. The software type keeps the pixels in ordinary memory, independent of the platform's
// native image kind.
juce::Image newImage (int width, int height) { return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType()); }
} // namespace

// Spreads the travel evenly over the frames, in radians with 0 straight up. Dividing by
// numKnobFrames - 1 puts the first and last frame exactly on the two ends: with a travel of 300
// degrees, frame 0 would be at -150 and the last at 150. There must be at least two frames.
float knobAngle (int frame)
{
    const auto start = -knobTravelDegrees / 2.0f;
    return juce::degreesToRadians (start + knobTravelDegrees * (float) frame / (float) (numKnobFrames - 1));
}

juce::Image background()
{
    auto image = newImage (1400, 1080);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1d1c1b));

    // Grained, slightly uneven stone-like surface.
    juce::Random random (1400);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        // One value per row lightens the whole row by up to 6, which gives faint horizontal
        // streaks under the per-pixel grain.
        const auto streak = random.nextFloat() * 6.0f;

        for (int x = 0; x < image.getWidth(); ++x)
        {
            // The grain runs from -7 to 7 before the streak is added. With a draw of 0.5 and a
            // streak of 4 it is 4, so a red of 29 becomes 33. The three channels share the same
            // shift, which changes the brightness and leaves the tint nearly alone.
            const auto grain = random.nextFloat() * 14.0f - 7.0f + streak;
            const auto c = pixels.getPixelColour (x, y);
            const auto level = [grain] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) v + (int) grain); };
            pixels.setPixelColour (x, y, juce::Colour (level (c.getRed()), level (c.getGreen()), level (c.getBlue())));
        }
    }

    // A soft pool of light in the middle and a vignette toward the corners.
    juce::ColourGradient light (juce::Colours::white.withAlpha (0.07f), 700.0f, 500.0f, juce::Colours::white.withAlpha (0.0f), 700.0f, 1100.0f, true);
    g.setGradientFill (light);
    g.fillAll();

    // The radius is the distance from the middle to a corner, about 884, and all four corners are
    // equally far, so each reaches the full 0.78. The extra stop at 0.55 holds the shade down to
    // 0.12 until about 486 from the middle.
    juce::ColourGradient vignette (juce::Colours::black.withAlpha (0.0f), 700.0f, 540.0f, juce::Colours::black.withAlpha (0.78f), 0.0f, 0.0f, true);
    vignette.addColour (0.55, juce::Colours::black.withAlpha (0.12f));
    g.setGradientFill (vignette);
    g.fillAll();

    return image;
}

// Draws only what never moves: the enclosure, the printing, the lamp's bezel and the top two
// screws. The lower two screws belong to footswitch(), which paints them over its own copy of the
// enclosure.
juce::Image pedalBody (const juce::Typeface::Ptr& bold)
{
    auto image = newImage (bodyWidth, bodyHeight);
    juce::Graphics g (image);
    drawEnclosure (g, {});

    // The dots have to clear the knob's skirt, whose radius is 0.46 of the knob picture's size:
    // 65.3 for a 142 knob against 82 here, and 47.8 for the 104 level knob against 63.
    drawScale (g, { toneCentreX, bigKnobCentreY }, 82.0f);
    drawScale (g, { driveCentreX, bigKnobCentreY }, 82.0f);
    drawScale (g, { levelCentreX, levelCentreY }, 63.0f);

    drawCaption (g, bold, "TONE", { toneCentreX, 238.0f }, 26.0f);
    drawCaption (g, bold, "DIST", { driveCentreX, 238.0f }, 26.0f);
    drawCaption (g, bold, "LEVEL", { levelCentreX, 157.0f }, 20.0f);
    drawCaption (g, bold, "CHECK", { ledCentreX, 34.0f }, 15.0f);

    // The lamp's chrome bezel; the lamp itself is the LED picture.
    const auto bezel = juce::Rectangle<float> (36.0f, 36.0f).withCentre ({ ledCentreX, ledCentreY });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeeeeee), bezel.getX(), bezel.getY(), juce::Colour (0xff555555), bezel.getRight(),
                                             bezel.getBottom(), false));
    g.fillEllipse (bezel);
    g.setColour (juce::Colour (0xff222222));
    // The dark hole is 36 - 10 = 26 wide, which leaves a ring of 2 around the 22 wide lens of the
    // LED picture.
    g.fillEllipse (bezel.reduced (5.0f));

    drawScrew (g, { 26.0f, 26.0f }, 9.0f, 0.3f);
    drawScrew (g, { bodyWidth - 26.0f, 26.0f }, 9.0f, 1.1f);
    return image;
}

juce::Image footswitch (bool pressed, const juce::Typeface::Ptr& bold)
{
    auto image = newImage (footswitchWidth, footswitchHeight);
    juce::Graphics g (image);

    // The lower half of the enclosure, exactly where the body picture has it.
    {
        juce::Graphics::ScopedSaveState state (g);
        // The clip stops at the body's lower edge; picture rows below that keep their
        // transparency. It is dropped after the enclosure, so the plate and its shadow are not cut
        // by it.
        g.reduceClipRegion (0, 0, footswitchWidth, bodyHeight - footswitchY);
        drawEnclosure (g, { (float) -footswitchX, (float) -footswitchY });
    }

    // Body coordinates less the picture's offset: these sit 26 in from the body's bottom corners,
    // as the top pair does from the top ones.
    drawScrew (g, { 26.0f - footswitchX, bodyHeight - 26.0f - footswitchY }, 9.0f, 0.7f);
    drawScrew (g, { bodyWidth - 26.0f - footswitchX, bodyHeight - 26.0f - footswitchY }, 9.0f, 2.0f);

    // The name, printed above the plate.
    {
        juce::Font font (bold);
        font.setHeight (44.0f);
        font.setExtraKerningFactor (0.22f);
        g.setFont (font);
        g.setColour (ink.withAlpha (0.92f));
        g.drawText ("TARNWICK", juce::Rectangle<float> (0.0f, 28.0f, (float) footswitchWidth, 50.0f), juce::Justification::centred, false);
        font.setHeight (17.0f);
        font.setExtraKerningFactor (0.4f);
        g.setFont (font);
        g.drawText ("DISTORTION", juce::Rectangle<float> (0.0f, 80.0f, (float) footswitchWidth, 24.0f), juce::Justification::centred, false);
    }

    // The hinged metal treadle: pressed, it sits lower and its shadow almost disappears.
    const auto press = pressed ? 7.0f : 0.0f;
    // Pressing moves the plate's top from 150 to 157. The ribs, grain, rims and hinge pins are
    // measured from this rectangle and move with it, while the enclosure and the lettering stay
    // where they are.
    const auto plate = juce::Rectangle<float> (74.0f, 150.0f + press, 345.0f, 330.0f);
    const auto shadowDepth = pressed ? 3.0f : 14.0f;

    // Eight faint layers, spread from 12.8 down to 1.6, build a soft edge. Where all of them
    // overlap the black adds up to about 0.34, since 0.95 to the eighth power is 0.66.
    for (int i = 8; i > 0; --i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.05f));
        g.fillRoundedRectangle (plate.translated (0.0f, shadowDepth).expanded ((float) i * 1.6f), 26.0f);
    }

    juce::Path outline;
    outline.addRoundedRectangle (plate, 22.0f);
    auto metal = juce::ColourGradient (juce::Colour (pressed ? 0xffc9c9c9 : 0xffe8e8e8), plate.getX(), plate.getY(),
                                       juce::Colour (pressed ? 0xff6f6f6f : 0xff8a8a8a), plate.getRight(), plate.getBottom(), false);
    metal.addColour (0.5, juce::Colour (pressed ? 0xffa6a6a6 : 0xffbdbdbd));
    g.setGradientFill (metal);
    g.fillPath (outline);

    // Brushed grain and the ribs that give the foot grip.
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (outline);
        // Both states use the same seed and take y from the plate, so the grain travels down with
        // the metal and keeps its pattern when the switch is pressed.
        juce::Random random (31);

        for (int i = 0; i < 700; ++i)
        {
            const auto y = plate.getY() + random.nextFloat() * plate.getHeight();
            g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.05f));
            g.drawHorizontalLine ((int) y, plate.getX(), plate.getRight());
        }

        for (int i = 0; i < 9; ++i)
        {
            // The ribs start 60 down to leave the hinge pins free, which end at 24 + 7 = 31. The
            // ninth begins at 60 + 8 * 26 = 268 and ends at 278 of the plate's 330.
            const auto y = plate.getY() + 60.0f + (float) i * 26.0f;
            const auto rib = juce::Rectangle<float> (plate.getX() + 40.0f, y, plate.getWidth() - 80.0f, 10.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.4f), rib.getX(), rib.getY(),
                                                     juce::Colours::white.withAlpha (0.35f), rib.getX(), rib.getBottom(), false));
            g.fillRoundedRectangle (rib, 5.0f);
        }
    }

    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.3f : 0.6f));
    g.drawRoundedRectangle (plate.reduced (1.5f), 21.0f, 1.5f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (plate, 22.0f, 1.2f);

    // Hinge pins at the top corners of the plate.
    for (auto x : { plate.getX() + 30.0f, plate.getRight() - 30.0f })
        drawScrew (g, { x, plate.getY() + 24.0f }, 7.0f, 0.0f);

    return image;
}

// Two frames of 29 x 31 stacked in one picture, lit on top and dark below. Code that shows the
// lamp has to pick the frame in that order.
juce::Image led()
{
    auto image = newImage (29, 62);
    juce::Graphics g (image);

    for (int frame = 0; frame < 2; ++frame)
    {
        const auto lit = frame == 0;
        const auto centre = juce::Point<float> (14.5f, 15.5f + 31.0f * (float) frame);
        const auto lens = juce::Rectangle<float> (22.0f, 22.0f).withCentre (centre);

        if (lit)
        {
            g.setGradientFill (
                juce::ColourGradient (juce::Colour (0x90ff3020), centre.x, centre.y, juce::Colour (0x00ff2010), centre.x + 14.5f, centre.y, true));
            // The glow is 14.5 in radius and fades out exactly at its rim. Around a centre at 15.5
            // it ends at y 30, so it does not run into the dark frame that starts at 31.
            g.fillEllipse (juce::Rectangle<float> (29.0f, 29.0f).withCentre (centre));
        }

        // The gradient starts 3 left of and 4 above the lens's centre, which makes the lens look
        // domed. Its radius of about 20.5 goes past the lens's farthest edge, 16 away, so the
        // darkest colour is never quite reached.
        auto body = juce::ColourGradient (juce::Colour (lit ? 0xffffd0c0 : 0xff7a2a22), centre.x - 3.0f, centre.y - 4.0f,
                                          juce::Colour (lit ? 0xffd0140c : 0xff2c0a08), centre.x + 11.0f, centre.y + 11.0f, true);
        body.addColour (0.35, juce::Colour (lit ? 0xffff3b22 : 0xff4f1511));
        g.setGradientFill (body);
        g.fillEllipse (lens);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawEllipse (lens, 1.0f);

        // A small highlight on the lens.
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.75f : 0.35f));
        g.fillEllipse (juce::Rectangle<float> (6.0f, 4.0f).withCentre (centre.translated (-3.5f, -5.0f)));
    }

    return image;
}

// Stacks the frames from top to bottom, frame n starting at y = n * size, so a frame is picked by
// its row. The main proportions are fractions of size, which lets one routine serve both the large
// and the small knobs.
juce::Image knobStrip (int size, juce::Colour accent)
{
    auto image = newImage (size, size * numKnobFrames);
    juce::Graphics g (image);
    const auto s = (float) size;

    for (int frame = 0; frame < numKnobFrames; ++frame)
    {
        // Each frame's shift must be undone before the next. Left in place, the shifts would add
        // up, and frame 2 would land 1 + 2 = 3 sizes down.
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation (0.0f, s * (float) frame));
        const auto centre = juce::Point<float> (s / 2.0f, s / 2.0f);
        const auto angle = knobAngle (frame);
        const auto skirt = s * 0.46f, cap = s * 0.36f;

        // Shadow falling to the lower right: the light stays put while the knob turns.
        for (int i = 6; i > 0; --i)
        {
            g.setColour (juce::Colours::black.withAlpha (0.06f));
            g.fillEllipse (
                juce::Rectangle<float> (skirt * 2.0f, skirt * 2.0f).withCentre (centre.translated (s * 0.02f, s * 0.03f)).expanded ((float) i));
        }

        // Knurled skirt whose ridges turn with the knob.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4a4a), 0.0f, 0.0f, juce::Colour (0xff0e0e0e), s, s, false));
        g.fillEllipse (juce::Rectangle<float> (skirt * 2.0f, skirt * 2.0f).withCentre (centre));

        for (int ridge = 0; ridge < 36; ++ridge)
        {
            const auto a = angle + 2.0f * pi * (float) ridge / 36.0f;
            const auto direction = juce::Point<float> (std::sin (a), -std::cos (a));
            // Brightness depends on where a ridge now points, not on its number, so the light
            // pattern stands still while the ridges turn through it. The white ranges from 0.05 to
            // 0.23.
            const auto lightness = 0.5f + 0.5f * std::cos (a + pi * 0.75f);
            g.setColour (juce::Colours::white.withAlpha (0.05f + 0.18f * lightness));
            g.drawLine (juce::Line<float> (centre + direction * (cap + s * 0.02f), centre + direction * (skirt - 1.0f)), s * 0.012f + 0.6f);
        }

        // The cap: brushed dark metal, lit from the top left.
        const auto capArea = juce::Rectangle<float> (cap * 2.0f, cap * 2.0f).withCentre (centre);
        auto capFill = juce::ColourGradient (juce::Colour (0xff5c5c5c), capArea.getX(), capArea.getY(), juce::Colour (0xff151515), capArea.getRight(),
                                             capArea.getBottom(), false);
        capFill.addColour (0.45, juce::Colour (0xff2a2a2a));
        g.setGradientFill (capFill);
        g.fillEllipse (capArea);
        g.setColour (juce::Colours::white.withAlpha (0.22f));
        g.drawEllipse (capArea.reduced (0.5f), 1.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), centre.x - cap * 0.5f, centre.y - cap * 0.6f,
                                                 juce::Colours::white.withAlpha (0.0f), centre.x, centre.y, true));
        g.fillEllipse (capArea.reduced (cap * 0.12f));

        // The pointer: a bright line from near the centre to the cap's edge.
        const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
        g.setColour (accent);
        // The pointer covers 0.25 to 0.92 of the cap's radius, at the same angle that turned the
        // ridges.
        g.drawLine (juce::Line<float> (centre + direction * (cap * 0.25f), centre + direction * (cap * 0.92f)), s * 0.04f);
        // A dot as wide as the line rounds off its outer end.
        g.fillEllipse (juce::Rectangle<float> (s * 0.04f, s * 0.04f).withCentre (centre + direction * (cap * 0.92f)));
    }

    return image;
}

// Turns the lettering into outlines, so the SVG shows the same shapes on a machine without the
// font. The result is the whole file's text.
juce::String logoSvg (const juce::Typeface::Ptr& bold)
{
    juce::Font font (bold);
    font.setHeight (120.0f);
    font.setExtraKerningFactor (0.06f);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "TARNWICK", 0.0f, 0.0f);
    juce::Path text;
    glyphs.createPath (text);

    // Set the lettering on a baseline bar, and fit the whole within 722 x 134.
    const auto textBounds = text.getBounds();
    juce::Path logo;
    // Moving the text's bounds to the origin lets the bar be placed from its height alone: 14
    // below the letters and exactly as wide as them.
    logo.addPath (text, juce::AffineTransform::translation (-textBounds.getX(), -textBounds.getY()));
    logo.addRoundedRectangle (0.0f, textBounds.getHeight() + 14.0f, textBounds.getWidth(), 10.0f, 5.0f);
    // The box leaves a margin of 8 on all sides of 722 x 134. Proportions are kept, so the logo
    // fills the box in one direction and may fall short in the other.
    logo.applyTransform (logo.getTransformToScaleToFit (juce::Rectangle<float> (8.0f, 8.0f, 706.0f, 118.0f), true));

    // Two decimals with the spare end cut off: 12.50 becomes 12.5 and 3.00 becomes 3. Zeros go
    // first and the point second, so 100.00 stops at "100." and keeps its own zeros.
    auto number = [] (float v) { return juce::String (v, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); };
    juce::String d;

    // Each kind of path element has one SVG command with absolute coordinates, so the points are
    // copied over unchanged and in order.
    for (juce::Path::Iterator it (logo); it.next();)
    {
        using Type = juce::Path::Iterator::PathElementType;

        switch (it.elementType)
        {
            case Type::startNewSubPath:
                d << "M" << number (it.x1) << " " << number (it.y1);
                break;
            case Type::lineTo:
                d << "L" << number (it.x1) << " " << number (it.y1);
                break;
            case Type::quadraticTo:
                d << "Q" << number (it.x1) << " " << number (it.y1) << " " << number (it.x2) << " " << number (it.y2);
                break;
            case Type::cubicTo:
                d << "C" << number (it.x1) << " " << number (it.y1) << " " << number (it.x2) << " " << number (it.y2) << " " << number (it.x3) << " "
                  << number (it.y3);
                break;
            case Type::closePath:
                d << "Z";
                break;
        }
    }

    // The nonzero rule matches the way a juce::Path is filled by default, so the openings inside
    // letters come out as they do in the PNG pictures.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"722\" height=\"134\" viewBox=\"0 0 722 134\">\n"
           "  <path fill=\"#000000\" fill-rule=\"nonzero\" d=\"" +
           d + "\"/>\n</svg>\n";
}

juce::Image makerLogo (const juce::Typeface::Ptr& bold)
{
    auto image = newImage (165, 32);
    juce::Graphics g (image);

    // A mark of three rising bars, then the maker's name in light lettering.
    g.setColour (juce::Colour (0xffe8a33d));
    // The top rises by 7 as the height grows by 7, so all three bars stand on y = 30: 22 + 8, 15 +
    // 15 and 8 + 22.
    for (int i = 0; i < 3; ++i)
        g.fillRoundedRectangle (2.0f + 7.0f * (float) i, 22.0f - 7.0f * (float) i, 5.0f, 8.0f + 7.0f * (float) i, 1.5f);

    juce::Font font (bold);
    font.setHeight (25.0f);
    font.setExtraKerningFactor (0.04f);
    g.setFont (font);
    g.setColour (juce::Colour (0xfff0e9de));
    // The text box runs from 28 to the picture's right edge at 165. A minimum scale of 1 keeps the
    // letters from being squeezed to fit.
    g.drawFittedText ("QUORVANCE", juce::Rectangle<int> (28, 0, 137, 32), juce::Justification::centredLeft, 1, 1.0f);
    return image;
}

// Draws the A/B switch with one half lit. shownSlot is 0 for A on the left or 1 for B on the
// right.
juce::Image compareSwitch (int shownSlot, const juce::Typeface::Ptr& bold)
{
    auto image = newImage (compareSwitchWidth, compareSwitchHeight);
    juce::Graphics g (image);
    const auto light = juce::Colour (0xfff0e9de), dark = juce::Colour (0xff3f3f3f);
    // The inset of 1.5 leaves room for the outline, which is 2 wide and reaches 1 beyond the pill.
    const juce::Rectangle<float> pill (1.5f, 1.5f, (float) compareSwitchWidth - 3.0f, (float) compareSwitchHeight - 3.0f);
    const auto radius = pill.getHeight() * 0.5f;

    // The shown slot's half lit in the light colour, the other dark; a light outline and a
    // divider between them.
    g.setColour (dark.withAlpha (0.85f));
    g.fillRoundedRectangle (pill, radius);

    juce::Path lit;
    lit.addRoundedRectangle (pill.getX(), pill.getY(), pill.getWidth(), pill.getHeight(), radius, radius, true, true, true, true);
    const auto half = shownSlot == 0 ? pill.withWidth (pill.getWidth() * 0.5f) : pill.withTrimmedLeft (pill.getWidth() * 0.5f);
    g.saveState();
    // The whole pill is filled through a clip of one half, which gives a round outer end and a
    // straight inner edge. The clip is rounded to whole pixels, and the divider drawn later covers
    // the seam. It has to be restored first, or the outline would appear on one half only.
    g.reduceClipRegion (half.toNearestInt());
    g.setColour (light);
    g.fillPath (lit);
    g.restoreState();

    g.setColour (light);
    g.drawRoundedRectangle (pill, radius, 2.0f);
    g.drawLine (pill.getCentreX(), pill.getY(), pill.getCentreX(), pill.getBottom(), 2.0f);

    juce::Font font (bold);
    font.setHeight (pill.getHeight() * 0.72f);
    g.setFont (font);

    for (int slot = 0; slot < 2; ++slot)
    {
        const auto area = slot == 0 ? pill.withWidth (pill.getWidth() * 0.5f) : pill.withTrimmedLeft (pill.getWidth() * 0.5f);
        // Dark lettering on the lit half, dimmed light lettering on the dark one, so both stay
        // readable.
        g.setColour (slot == shownSlot ? dark : light.withAlpha (0.6f));
        g.drawText (slot == 0 ? "A" : "B", area, juce::Justification::centred, false);
    }

    return image;
}

// The first eleven names match the images array in writeAll entry by entry, and the SVG must stay
// last because writeAll finds it by that position. A new picture goes before it, at the same index
// in both lists.
juce::StringArray fileNames()
{
    return { "background.png", "pedal.png",      "footswitch-up.png", "footswitch-down.png", "led.png",       "knob-tone.png",
             "knob-drive.png", "knob-level.png", "maker-logo.png",    "compare-a.png",       "compare-b.png", "logo.svg" };
}

// Returns an empty string on success, otherwise a message for the first step that failed. Files
// written before a failure stay in the folder.
juce::String writeAll (const juce::File& fontFolder, const juce::File& outputFolder)
{
    juce::MemoryBlock fontData;

    // The font is read before the output folder is made, so a missing font leaves nothing behind.
    if (!fontFolder.getChildFile ("PTSans-Bold.ttf").loadFileAsData (fontData))
        return "cannot read " + fontFolder.getChildFile ("PTSans-Bold.ttf").getFullPathName();

    const auto bold = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());

    if (!outputFolder.createDirectory())
        return "cannot create " + outputFolder.getFullPathName();

    // All pictures are painted before the first is saved. The tone and drive strips differ only in
    // their pointer colour.
    const juce::Image images[] = { background(),
                                   pedalBody (bold),
                                   footswitch (false, bold),
                                   footswitch (true, bold),
                                   led(),
                                   knobStrip (142, juce::Colour (0xfff0e9de)),
                                   knobStrip (142, juce::Colour (0xfffff4d6)),
                                   knobStrip (104, juce::Colour (0xfff0e9de)),
                                   makerLogo (bold),
                                   compareSwitch (0, bold),
                                   compareSwitch (1, bold) };

    const auto names = fileNames();

    for (int i = 0; i < (int) std::size (images); ++i)
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat format;

        // The PNG is encoded in memory first, so a picture that fails to encode does not touch a
        // file already there.
        if (!format.writeImageToStream (images[i], png) || !outputFolder.getChildFile (names[i]).replaceWithData (png.getData(), png.getDataSize()))
            return "cannot write " + outputFolder.getChildFile (names[i]).getFullPathName();
    }

    const auto svg = logoSvg (bold);

    // The size is in UTF-8 bytes without the closing zero, so the file ends with the SVG's last
    // line.
    if (!outputFolder.getChildFile (names[names.size() - 1]).replaceWithData (svg.toRawUTF8(), svg.getNumBytesAsUTF8()))
        return "cannot write the logo";

    return {};
}
} // namespace PedalArt
