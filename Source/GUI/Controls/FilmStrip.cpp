/*
 * Cuts one frame out of a strip picture and draws it stretched to the requested size, with the
 * frame picked from a control's proportion.
 */
#include "FilmStrip.h"

// The sizes are read from the image member, because picture has been moved from; image must
// therefore stay declared before them. A valid picture needs a non-zero numFrames.
FilmStrip::FilmStrip (juce::Image picture, int numFrames, bool horizontal) :
    image (std::move (picture)), frameCount (numFrames), isHorizontal (horizontal), frameWidth (!image.isValid() ? 0
                                                                                                : horizontal     ? image.getWidth() / numFrames
                                                                                                                 : image.getWidth()),
    frameHeight (!image.isValid() ? 0
                 : horizontal     ? image.getHeight()
                                  : image.getHeight() / numFrames)
{
}

// With 128 frames, 0.5 gives 63.5 and so frame 63.
int FilmStrip::frameIndexFor (double proportion) const noexcept { return (int) ((float) (frameCount - 1) * (float) proportion); }

void FilmStrip::drawFrame (juce::Graphics& g, double proportion, int width, int height) const
{
    if (!image.isValid())
        return;

    const auto frame = frameIndexFor (proportion);
    const auto sourceX = isHorizontal ? frame * frameWidth : 0;
    const auto sourceY = isHorizontal ? 0 : frame * frameHeight;
    g.drawImage (image, 0, 0, width, height, sourceX, sourceY, frameWidth, frameHeight);
}
