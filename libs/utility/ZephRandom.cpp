#include "ZephRandom.h"

#include <cstdint>
#include <ctime>

namespace {

// The generator of the thread: a linear congruential generator with 15-bit results.
thread_local uint32_t g_state = 1;

} // namespace

CZephRandom::CZephRandom()
{
    Seed(static_cast<unsigned int>(static_cast<uint64_t>(std::time(nullptr)) & 0xFFFFFFFFu));
}

CZephRandom::CZephRandom(unsigned int seed)
{
    Seed(seed);
}

void CZephRandom::Seed(unsigned int seed)
{
    g_state = seed;
}

int CZephRandom::NextInteger()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

double CZephRandom::Random()
{
    return NextInteger() * (m_maximum - m_minimum) / 32767.0 + m_minimum;
}
