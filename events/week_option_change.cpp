#include "events/week_option_change.h"

#include "events/dated_sections.h"

#include <memory>

namespace pc {

namespace {

// The lines of [week] are held back until it is known whether the block has
// an option line, so that a missing one can go right after the header.
struct WeekBlock {
    enum class Place { BeforeWeek, InWeek, Done } place = Place::BeforeWeek;
    std::vector<std::string> held; // "[week]" and the lines after it so far
    DatedSectionTracker tracker;

    void Flush(std::vector<std::string> &out, const std::string *option) {
        out.push_back(held.front());
        if (option) out.push_back(*option);
        out.insert(out.end(), held.begin() + 1, held.end());
        held.clear();
        place = Place::Done;
    }
};

} // namespace

LineChange WeekOptionChange(WeekOption option) {
    const std::string text = option == WeekOption::First ? "First" : "Full";
    auto block = std::make_shared<WeekBlock>();
    LineChange change;
    change.each = [block, text](std::string_view line, std::vector<std::string> &out) {
        switch (block->place) {
        case WeekBlock::Place::BeforeWeek: {
            // A file without [week] gets it before the sections that follow it.
            const DatedLine kind = block->tracker.Next(line);
            if (kind == DatedLine::OnceHeader || kind == DatedLine::MovingHeader) {
                for (const char *added : {"[week]", text.c_str(), "End [week]", " "}) out.emplace_back(added);
                out.emplace_back(line);
                block->place = WeekBlock::Place::Done;
            } else if (line == "[week]") {
                block->held.emplace_back(line);
                block->place = WeekBlock::Place::InWeek;
            } else {
                out.emplace_back(line);
            }
            return;
        }
        case WeekBlock::Place::InWeek:
            if (line.starts_with('F')) {
                block->Flush(out, nullptr);
                out.push_back(text);
            } else if (line.starts_with("End")) {
                block->Flush(out, &text);
                out.emplace_back(line);
            } else {
                block->held.emplace_back(line);
            }
            return;
        case WeekBlock::Place::Done: out.emplace_back(line); return;
        }
    };
    change.atEnd = [block, text](std::vector<std::string> &out) {
        if (block->place == WeekBlock::Place::InWeek) {
            block->Flush(out, &text);
        } else if (block->place == WeekBlock::Place::BeforeWeek) {
            for (const char *line : {" ", "[week]"}) out.emplace_back(line);
            out.push_back(text);
            out.emplace_back("End [week]");
        }
    };
    return change;
}

} // namespace pc
