/*
 * Interface that hands a slider's value, together with the slider, to its implementer.
 */
#pragma once

namespace Pine {

class Slider;

class SliderListener {
  public:
    virtual ~SliderListener() = default;
    virtual void SliderVal(Slider* slider, double value) = 0;
};

} // namespace Pine
