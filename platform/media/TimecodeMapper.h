#pragma once
// The rule that places a recorded time code in a video file. A film's offset pairs each name one
// frame twice: as counted by the time code recorded with the observations (TcFrameNr) and as
// numbered in the video file (MPEGFrameNr). A time-code frame is corrected by the pair whose
// TcFrameNr lies nearest to it (the first such pair on a tie; a single pair always serves), and a
// position in seconds is the corrected frame divided by the frame rate, rounded to whole seconds
// with halves to the even number.
//
// The section graphic's film time table and the film dialog's player manager share this rule. The
// time table only takes a pair nearer than 999999999 frames (DistanceRule::BelowLimit); the player
// manager takes the nearest pair at any distance (DistanceRule::AnyDistance).

#include <QList>

#include <cstdint>

namespace media {

struct FrameOffset {
    int32_t TcFrameNr = 0;
    int32_t MPEGFrameNr = 0;
};

class TimecodeMapper {
public:
    enum class DistanceRule { AnyDistance, BelowLimit };
    static constexpr int64_t kDistanceLimit = 999999999;

    explicit TimecodeMapper(DistanceRule rule = DistanceRule::AnyDistance) : m_rule(rule) {}

    // Frames per second; a rate of 0 or less counts as 25.
    void setFrameRate(int32_t fps) { m_fps = fps > 0 ? fps : 25; }
    int32_t frameRate() const { return m_fps; }
    void setOffsets(const QList<FrameOffset>& offsets) { m_offsets = offsets; }
    const QList<FrameOffset>& offsets() const { return m_offsets; }

    // MPEGFrameNr - TcFrameNr of the pair that serves frame f; 0 without one.
    int64_t correction(int64_t f) const;
    // The file frame of time-code frame f.
    int64_t fileFrame(int64_t f) const { return f + correction(f); }
    // Whole seconds of a frame count, halves to the even number.
    int32_t secondsOfFrame(int64_t frame) const;
    // The file position in whole seconds of time-code frame f.
    int32_t fileSecondsOfFrame(int64_t f) const { return secondsOfFrame(fileFrame(f)); }
    // The file position in whole seconds of a time code in hours, minutes and seconds: the
    // time-code seconds themselves without offset pairs.
    int32_t fileSecondsOfTime(int32_t hours, int32_t minutes, int32_t seconds) const;

    // Round half to even, as positions are rounded.
    static int32_t roundHalfEven(double x);

private:
    DistanceRule m_rule;
    int32_t m_fps = 25;
    QList<FrameOffset> m_offsets;
};

} // namespace media
