// Times sorting one folder's worth of names (1,000,000 by default) in listing order and in
// natural order: with the comparison folding case at every call, and with keys made once per
// name and compared as bytes. Every way must give the same order; the program checks that.
//
// usage: namesort [COUNT [ROUNDS]]   (built and run by bench/ordering/namesort.sh)
//
// Each way sorts pointers to the names, as a folder listing is sorted, and its time includes
// making the keys. The rounds are interleaved (each round runs every way once); the figures are
// the medians of the rounds.
#include "platform/keysort.h"
#include "platform/listingorder.h"
#include "platform/naturalorder.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

using namespace zelvoni::platform;
using Order = std::vector<const std::string*>;

// Names as a large music folder has them: a track number, words of mixed case, an extension.
std::vector<std::string> musicNames(std::size_t count, std::mt19937& random)
{
    static const char* const words[] = {"love", "Night", "the",      "Blue",    "song",   "Dance",
                                        "of",   "Rain",  "heart",    "Fire",    "and",    "Moon",
                                        "live", "Remix", "Acoustic", "version", "Intro",  "outro",
                                        "Part", "DJ",    "mix",      "Summer",  "river",  "Road",
                                        "home", "Dream", "ÉTÉ",      "café",    "Straße", "dreams"};
    static const char* const exts[] = {".mp3", ".flac", ".ogg", ".MP3"};
    std::uniform_int_distribution<std::size_t> word(0, std::size(words) - 1), count3(1, 4),
        track(1, 30), ext(0, std::size(exts) - 1);
    std::unordered_set<std::string> seen;
    std::vector<std::string> names;
    names.reserve(count);
    while (names.size() < count) {
        char number[8];
        std::snprintf(number, sizeof number, "%02zu ", track(random));
        std::string name = number;
        for (std::size_t n = count3(random); n > 0; --n) {
            name += words[word(random)];
            name += ' ';
        }
        name += "- ";
        for (std::size_t n = count3(random); n > 0; --n) {
            name += words[word(random)];
            name += n > 1 ? " " : "";
        }
        name += exts[ext(random)];
        if (seen.insert(name).second)
            names.push_back(std::move(name));
    }
    return names;
}

// Names a generator makes: one long shared start, then a number, in no order.
std::vector<std::string> numberedNames(std::size_t count, std::mt19937& random)
{
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Track %07zu.mp3", i);
        names.emplace_back(name);
    }
    std::shuffle(names.begin(), names.end(), random);
    return names;
}

Order byComparison(const std::vector<std::string>& names,
                   bool (*less)(std::string_view, std::string_view))
{
    Order order;
    order.reserve(names.size());
    for (const std::string& name : names)
        order.push_back(&name);
    std::sort(order.begin(), order.end(),
              [less](const std::string* a, const std::string* b) { return less(*a, *b); });
    return order;
}

// One std::string key per name, sorted beside a pointer to its name.
Order byKeys(const std::vector<std::string>& names, std::string (*keyOf)(std::string_view))
{
    struct Keyed {
        std::string key;
        const std::string* name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (const std::string& name : names)
        keyed.push_back({keyOf(name), &name});
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    Order order;
    order.reserve(names.size());
    for (const Keyed& k : keyed)
        order.push_back(k.name);
    return order;
}

// platform::sortByKeys: all keys in one buffer, their first eight bytes beside them.
Order bySortByKeys(const std::vector<std::string>& names, AppendKey appendKey)
{
    Order order;
    order.reserve(names.size());
    for (const std::string& name : names)
        order.push_back(&name);
    sortByKeys(
        order, [](const std::string* name) -> std::string_view { return *name; }, appendKey);
    return order;
}

// The other form of a folded key: a folded copy of the name, ties broken by the exact bytes.
Order byFoldedCopy(const std::vector<std::string>& names)
{
    struct Keyed {
        std::string folded;
        const std::string* name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (const std::string& name : names) {
        std::string folded = name;
        for (char& c : folded)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        keyed.push_back({std::move(folded), &name});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (const int c = a.folded.compare(b.folded))
            return c < 0;
        return *a.name < *b.name;
    });
    Order order;
    order.reserve(names.size());
    for (const Keyed& k : keyed)
        order.push_back(k.name);
    return order;
}

struct Way {
    const char* label;
    std::function<Order(const std::vector<std::string>&)> sort;
    std::vector<double> seconds;
    Order order;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void run(const char* setLabel, const std::vector<std::string>& names, int rounds)
{
    std::vector<Way> ways;
    const auto add = [&ways](const char* label, auto sort) {
        ways.push_back({label, sort, {}, {}});
    };
    add("listing: comparison", [](const auto& n) { return byComparison(n, listingOrderLess); });
    add("listing: a string key each", [](const auto& n) { return byKeys(n, listingOrderKey); });
    add("listing: folded copy + tie", [](const auto& n) { return byFoldedCopy(n); });
    add("listing: sortByKeys",
        [](const auto& n) { return bySortByKeys(n, appendListingOrderKey); });
    const std::size_t natural = ways.size();
    add("natural: comparison", [](const auto& n) { return byComparison(n, naturalOrderLess); });
    add("natural: a string key each", [](const auto& n) { return byKeys(n, naturalOrderKey); });
    add("natural: sortByKeys",
        [](const auto& n) { return bySortByKeys(n, appendNaturalOrderKey); });
    const auto baseOf = [&ways, natural](std::size_t i) -> const Way& {
        return ways[i < natural ? 0 : natural];
    };

    for (int round = 0; round < rounds; ++round)
        for (Way& way : ways) {
            const auto start = std::chrono::steady_clock::now();
            Order order = way.sort(names);
            way.seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (round == 0)
                way.order = std::move(order);
        }
    for (std::size_t i = 1; i < ways.size(); ++i) {
        const Way& same = baseOf(i);
        if (ways[i].order != same.order) {
            std::fprintf(stderr, "%s: \"%s\" orders differently from \"%s\"\n", setLabel,
                         ways[i].label, same.label);
            std::exit(1);
        }
    }
    std::printf("%s: %zu names, median of %d rounds\n", setLabel, names.size(), rounds);
    for (const Way& way : ways) {
        const double base = median(baseOf(static_cast<std::size_t>(&way - ways.data())).seconds);
        const double m = median(way.seconds);
        std::printf("  %-30s %7.3f s  (%.2f x the comparison; rounds %.3f-%.3f s)\n", way.label, m,
                    m / base, *std::min_element(way.seconds.begin(), way.seconds.end()),
                    *std::max_element(way.seconds.begin(), way.seconds.end()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    std::mt19937 random(7);
    run("music names", musicNames(count, random), rounds);
    run("numbered names", numberedNames(count, random), rounds);
    return 0;
}
