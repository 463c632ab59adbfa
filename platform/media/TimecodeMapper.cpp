/*
 * Turns recorded time codes into whole-second positions in the video file: a time becomes a frame
 * count, an offset pair shifts it, and the frame rate divides it.
 */
#include "media/TimecodeMapper.h"

#include <cmath>
#include <cstdlib>

namespace media {

int32_t TimecodeMapper::roundHalfEven(double x)
{
    // The default rounding mode rounds to the nearest, halves to the even number.
    return int32_t(std::nearbyint(x));
}

int64_t TimecodeMapper::correction(int64_t f) const
{
    if (m_offsets.isEmpty())
        return 0;
    // Widened to 64 bits first, so the difference of two 32-bit frame numbers cannot overflow.
    if (m_offsets.size() == 1)
        return int64_t(m_offsets.first().MPEGFrameNr) - m_offsets.first().TcFrameNr;
    const FrameOffset* best = nullptr;
    int64_t smallest = 0;
    for (const FrameOffset& pair : m_offsets) {
        const int64_t distance = std::llabs(f - pair.TcFrameNr);
        if (m_rule == DistanceRule::BelowLimit && distance >= kDistanceLimit)
            continue;
        if (!best || distance < smallest) {
            best = &pair;
            smallest = distance;
        }
    }
    // With pairs (100, 150) and (1000, 1100), frame 300 lies 200 and 700 away, so the correction
    // is 50. It is 0 when the limit ruled out every pair.
    return best ? int64_t(best->MPEGFrameNr) - best->TcFrameNr : 0;
}

int32_t TimecodeMapper::secondsOfFrame(int64_t frame) const
{
    return roundHalfEven(double(frame) / m_fps);
}

int32_t TimecodeMapper::fileSecondsOfTime(int32_t hours, int32_t minutes, int32_t seconds) const
{
    const int64_t s = int64_t(hours) * 3600 + int64_t(minutes) * 60 + seconds;
    if (m_offsets.isEmpty())
        return int32_t(s);
    return fileSecondsOfFrame(s * m_fps);
}

} // namespace media
