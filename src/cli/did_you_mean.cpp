/*
 * Suggestions come in three tiers, each tried only when the one before finds nothing. The first
 * two apply only to typed text of at least three characters: names it begins, then names where it
 * begins a word after a hyphen. The last is the single nearest name by edit distance. didYouMean
 * turns the resulting list into a phrase that callers append to their error messages.
 */
#include "did_you_mean.h"

#include <algorithm>

namespace cpx::cli {

namespace {

// Optimal string alignment distance: insertions, deletions, substitutions and swaps of two
// neighbours each count one.
std::size_t editDistance(std::string_view a, std::string_view b)
{
    // d[i][j] is the distance between the first i characters of a and the first j of b; the first
    // row and column count pure insertions or deletions.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two swapped neighbours cost one edit, not two: 'twsi' against 'twis' gives d[4][4] =
            // d[2][2] + 1 = 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// Whether `typed` starts one of the name's hyphenated words after its first.
bool startsInnerWord(std::string_view typed, std::string_view name)
{
    for (std::size_t hyphen = name.find('-'); hyphen != std::string_view::npos; hyphen = name.find('-', hyphen + 1))
        if (name.substr(hyphen + 1).starts_with(typed))
            return true;
    return false;
}

} // namespace

std::vector<std::string> meantNames(std::string_view typed, const std::vector<std::string>& names)
{
    std::vector<std::string> meant;
    // Shorter text skips both prefix tiers and goes straight to the edit distance.
    if (typed.size() >= 3) {
        for (const std::string& name : names)
            if (name.starts_with(typed))
                meant.push_back(name);
        if (meant.empty())
            for (const std::string& name : names)
                if (startsInnerWord(typed, name))
                    meant.push_back(name);
        if (!meant.empty())
            return meant;
    }
    const std::string* best = nullptr;
    // Starting at 3 admits distances 0 to 2 only. With the half rule, 'twst' (4 characters) is 1
    // edit from 'twist' and 2 <= 4 passes, while 3 typed characters allow just 1 edit. On a tie
    // the earlier name stays, since the comparison is strict.
    std::size_t bestDistance = 3;
    for (const std::string& name : names) {
        std::size_t distance = editDistance(typed, name);
        if (distance < bestDistance && distance * 2 <= typed.size()) {
            best = &name;
            bestDistance = distance;
        }
    }
    if (best)
        meant.push_back(*best);
    return meant;
}

std::string didYouMean(std::string_view typed, const std::vector<std::string>& names)
{
    const std::vector<std::string> meant = meantNames(typed, names);
    if (meant.empty())
        return {};
    std::string text = " (did you mean ";
    for (std::size_t i = 0; i < meant.size(); ++i)
        text += (i == 0 ? "" : i + 1 == meant.size() ? " or " : ", ") + ("'" + meant[i] + "'");
    return text + "?)";
}

} // namespace cpx::cli
