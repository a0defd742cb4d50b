// Telling whether a playlist of the run holds exactly the bytes of an earlier playlist, so that
// the earlier one can stay as it is. The comparison is exact, byte for byte: against the content
// the reader kept while the earlier file's stamp is unchanged, else against the file itself.
#pragma once

#include "engine/earliercontent.h"
#include "platform/uniquefd.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace zelvoni {

struct Deletion;

// Whether the earlier playlist of `earlier` holds on disk now exactly `prefix` followed by
// `rest`. False when its name leads to another file now, or the file cannot be read.
bool holdsExactly(const Deletion& earlier, std::string_view prefix, std::string_view rest);

// Follows a playlist's content as it reaches its writer piece by piece (with subfolders
// included, a long playlist goes to its file in pieces) against the earlier playlist whose name
// it takes or, while it has no name yet, would take now. While the content so far is exactly
// the earlier playlist's first bytes, nothing of it needs to be written: it can be had again
// from the earlier content held in memory, or from the earlier file, held open (deferred).
// Only an earlier file changed so recently that a further change might keep its stamp is read
// along while the pieces are written as usual.
//
// Writers only: one playlist's pieces come to one writer lane, one after another.
class ContentMatch {
public:
    bool started() const { return state_ != State::NotStarted; }
    // Called with the first piece: compares with `earlier` from now on (null: with nothing, and
    // the playlist is written as usual).
    void start(std::shared_ptr<Deletion> earlier);
    // The next piece; false when the content differs (or can no longer be compared). What was
    // deferred before stays deferred.
    bool feed(std::string_view bytes);
    // Whether nothing of the content handed over so far was written, because it is the earlier
    // playlist's first bytes; writeDeferred then writes it.
    bool deferring() const { return state_ == State::InMemory || state_ == State::OnDisk; }
    // Hands what was deferred to `write`, piece by piece (false from `write` ends it). False when
    // it cannot be had any more: the earlier file changed since it was compared.
    bool writeDeferred(const std::function<bool(std::string_view)>& write);
    // Whether the whole content, what was handed over and then `rest`, is exactly what `earlier`
    // holds on disk now.
    bool endsAsIn(const std::shared_ptr<Deletion>& earlier, std::string_view rest);
    // Compares nothing more, and lets go of the earlier content and file.
    void stop();

private:
    enum class State {
        NotStarted, // no piece yet: the whole content will be in hand at the end
        InMemory,   // the content so far is reference_'s first matched_ bytes, none written
        OnDisk,     // the content so far is file_'s first matched_ bytes, none written
        Along,      // the content so far, written, equals file_'s first matched_ bytes
        Off,        // nothing to compare with, or it differs
    };
    // Whether file_ is still as it was when it was opened.
    bool fileUnchanged() const;

    State state_ = State::NotStarted;
    bool differs_ = false; // a piece differed; what was deferred before it is still there
    std::shared_ptr<Deletion> against_;
    std::shared_ptr<const EarlierContent> reference_;
    platform::UniqueFd file_;
    FileStamp opened_; // file_'s stamp when it was opened
    std::size_t matched_ = 0;
};

} // namespace zelvoni
