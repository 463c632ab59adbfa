#pragma once
// Pseudo-random numbers spread over a closed range: r x (maximum - minimum) / 32767 + minimum,
// with r the next integer 0 to 32767 of the generator that all objects of the thread share
// (seeding one object reseeds the numbers of all). The same seed gives the same sequence.

class CZephRandom {
public:
    // Seeded with the current time in seconds.
    CZephRandom();
    explicit CZephRandom(unsigned int seed);

    void SetMinimum(double minimum) { m_minimum = minimum; }
    void SetMaximum(double maximum) { m_maximum = maximum; }
    void Seed(unsigned int seed);
    double Random();

    // The generator's next integer, 0 to 32767.
    static int NextInteger();

private:
    double m_minimum = 0.0;
    double m_maximum = 1.0;
};
