// The replay driver of a fuzz target in the normal build: runs LLVMFuzzerTestOneInput on every
// file of the seed corpus, then on a fixed number of mutations of them made by a pseudo-random
// generator with a fixed seed, so that every run feeds the target the same inputs (a smoke pass
// of the target; the FQ_FUZZ build links the same target with libFuzzer instead).
//
//     fuzz_<target> <corpus folder or file>... [-runs=N] [-seed=S] [-max_len=L]
//
// A crash or an exception that leaves the target ends the program with a failure; the input that
// caused it is written to crash-<target> in the current folder first, so that it can be
// replayed (fuzz_<target> crash-..., in this build or in the libFuzzer build).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// Tokens that the readers treat specially: markup, numbers at and beyond the limits of their types,
// byte-order marks, line ends and the record keys of the fixed-column files.
const std::vector<std::string> kTokens = {
    "<", ">", "</", "/>", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<![CDATA[", "]]>",
    "<!--", "-->", "&amp;", "&#0;", "&#x10FFFF;", "&lt;", "&e;", "<!DOCTYPE a [<!ENTITY e \"x\">]>",
    "xmlns=\"http://www.ofd-hannover.la/Identifikation\"", "\xEF\xBB\xBF", "\xFF\xFE", "\r\n", "\n",
    "\t", " ", "\"", "'", "0", "-1", "2147483647", "2147483648", "-2147483649", "99999999999",
    "1e309", "-1e309", "NaN", "1.5", "0.0000001", "1" + std::string(400, '0'), "H ", "HI 1", "HI 2",
    "HI 3", "HI 4", "S ", "SI 1", "SI 2", "SI 3", "SI 4", "K ", "KH", "KS", "KT", "0196", "0601",
    "2006-10", "2013-02", "\xE4\xF6\xFC", "\xC3\xA4", "{", "}", "[", "]", ":", ",", "null", "true",
    "\"name\"", "\"bands\"", "\"objects\"", "\"detail\"", "\"groups\"", "\"fields\"", "\"height\"",
};

// xorshift64*: small, and the same sequence on every machine.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }
    size_t below(size_t n) { return n == 0 ? 0 : size_t(next() % n); }

private:
    uint64_t m_state;
};

using Bytes = std::vector<uint8_t>;

void mutate(Bytes& b, const std::vector<Bytes>& corpus, Random& r, size_t maxLen)
{
    const int steps = 1 + int(r.below(4));
    for (int s = 0; s < steps; ++s) {
        switch (r.below(8)) {
        case 0: // flip a bit
            if (!b.empty())
                b[r.below(b.size())] ^= uint8_t(1u << r.below(8));
            break;
        case 1: // a byte of markup, a digit or anything
            if (!b.empty()) {
                static const char kBytes[] = "<>/=\"'& \n\r0123456789-.\xE4\xFF";
                b[r.below(b.size())] =
                    r.below(2) ? uint8_t(kBytes[r.below(sizeof kBytes - 1)]) : uint8_t(r.below(256));
            }
            break;
        case 2: { // delete a range
            if (b.empty())
                break;
            const size_t at = r.below(b.size());
            const size_t n = std::min(b.size() - at, 1 + r.below(r.below(4) == 0 ? 256 : 16));
            b.erase(b.begin() + long(at), b.begin() + long(at + n));
            break;
        }
        case 3: { // insert random bytes
            const size_t at = r.below(b.size() + 1);
            const size_t n = 1 + r.below(8);
            Bytes add(n);
            for (uint8_t& c : add)
                c = uint8_t(r.below(256));
            b.insert(b.begin() + long(at), add.begin(), add.end());
            break;
        }
        case 4: { // copy a range to another place
            if (b.empty())
                break;
            const size_t from = r.below(b.size());
            const size_t n = std::min(b.size() - from, 1 + r.below(128));
            const Bytes piece(b.begin() + long(from), b.begin() + long(from + n));
            b.insert(b.begin() + long(r.below(b.size() + 1)), piece.begin(), piece.end());
            break;
        }
        case 5:
        case 6: { // a token, inserted or in place of a few bytes
            const std::string& t = kTokens[r.below(kTokens.size())];
            const size_t at = r.below(b.size() + 1);
            if (r.below(2) && at < b.size())
                b.erase(b.begin() + long(at), b.begin() + long(std::min(b.size(), at + t.size())));
            b.insert(b.begin() + long(at), t.begin(), t.end());
            break;
        }
        case 7: { // the start of this input with the rest of another
            const Bytes& other = corpus[r.below(corpus.size())];
            const size_t keep = r.below(b.size() + 1);
            const size_t from = r.below(other.size() + 1);
            b.resize(keep);
            b.insert(b.end(), other.begin() + long(from), other.end());
            break;
        }
        }
    }
    if (b.size() > maxLen)
        b.resize(maxLen);
}

std::string g_target;
const Bytes* g_current = nullptr;
char g_crashFile[256] = {}; // crash-<target>: made before the first input, for the signal handler

// Writes the current input to the crash file, with calls that a signal handler may make (the heap
// may be broken when it runs).
void saveCurrent(const char* why)
{
    if (!g_current)
        return;
    const int fd = ::open(g_crashFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        size_t done = 0;
        while (done < g_current->size()) {
            const ssize_t n = ::write(fd, g_current->data() + done, g_current->size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::close(fd);
    }
    const char* const parts[] = {g_target.c_str(), ": ", why, "; the input is in ", g_crashFile, "\n"};
    for (const char* part : parts)
        if (::write(STDERR_FILENO, part, std::strlen(part)) < 0)
            break;
}

void onSignal(int sig)
{
    saveCurrent(sig == SIGSEGV ? "segmentation fault" : sig == SIGABRT ? "abort" : "signal");
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void run(const Bytes& input)
{
    g_current = &input;
    try {
        LLVMFuzzerTestOneInput(input.data(), input.size());
    } catch (const std::exception& e) {
        saveCurrent(e.what());
        std::exit(1);
    } catch (...) {
        saveCurrent("an exception left the target");
        std::exit(1);
    }
    g_current = nullptr;
}

bool readFile(const QString& path, Bytes& out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    out.assign(data.begin(), data.end());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    g_target = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString();
    if (g_target.rfind("fuzz_", 0) == 0)
        g_target = g_target.substr(5);
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    long runs = 1000;
    uint64_t seed = 1;
    size_t maxLen = 64 * 1024;
    std::vector<Bytes> corpus;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a.rfind("-runs=", 0) == 0) {
            runs = std::strtol(argv[i] + 6, nullptr, 10);
        } else if (a.rfind("-seed=", 0) == 0) {
            seed = std::strtoull(argv[i] + 6, nullptr, 10);
        } else if (a.rfind("-max_len=", 0) == 0) {
            maxLen = size_t(std::strtoull(argv[i] + 9, nullptr, 10));
        } else if (a.rfind("-", 0) == 0) {
            continue; // an option of libFuzzer's, meaningless here
        } else {
            const QString path = QString::fromLocal8Bit(argv[i]);
            QStringList files;
            if (QFileInfo(path).isDir()) {
                const QDir dir(path);
                for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
                    files << dir.filePath(name);
            } else {
                files << path;
            }
            for (const QString& file : files) {
                Bytes b;
                if (!readFile(file, b)) {
                    std::fprintf(stderr, "%s: cannot read %s\n", g_target.c_str(), qPrintable(file));
                    return 2;
                }
                corpus.push_back(std::move(b));
            }
        }
    }
    if (corpus.empty())
        corpus.emplace_back();
    std::snprintf(g_crashFile, sizeof g_crashFile, "crash-%s", g_target.c_str());
    std::signal(SIGSEGV, onSignal);
    std::signal(SIGABRT, onSignal);
    std::signal(SIGFPE, onSignal);
    std::signal(SIGBUS, onSignal);
    for (const Bytes& b : corpus)
        run(b);
    Random r(seed);
    for (long i = 0; i < runs; ++i) {
        Bytes b = corpus[r.below(corpus.size())];
        mutate(b, corpus, r, maxLen);
        run(b);
    }
    std::fprintf(stderr, "%s: %zu seeds and %ld mutations run\n", g_target.c_str(), corpus.size(), runs);
    return 0;
}
