/*
 * Queues the outcome of each step in the order it was decided and tells it from the front, so a
 * report whose work is unfinished holds back everything behind it. Folder and file counts and the
 * share of the walk bypass that queue and change at once, while playlist and deletion counts
 * change only when their report is told. Calls to flush drain what is ready during the run;
 * walkEnded then lets the phase move, and finish empties the queue once the writers are through.
 */
#include "engine/reports.h"

#include <algorithm>

namespace zelvoni {

// Without an observer only entered folders are left out of the queue; other reports still go
// through it, because telling them also updates `stats` and `issues`. Both are held by reference
// and must outlive this object.
Reports::Reports(RunObserver* observer, JobStats& stats, std::vector<ConversionIssue>& issues,
                 bool tellFolders)
    : observer_(observer), tellFolders_(tellFolders && observer), stats_(stats), issues_(issues)
{
}

void Reports::entered(const std::string& path)
{
    if (tellFolders_)
        waiting_.emplace_back(Entered{path});
}

void Reports::scanned(std::size_t files)
{
    ++progress_.foldersScanned;
    progress_.filesFound += static_cast<std::int64_t>(files);
    stats_.filesFound += static_cast<std::int32_t>(files);
}

void Reports::walked(double share)
{
    progress_.share = std::max(progress_.share, share);
}

void Reports::walkEnded()
{
    walkEnded_ = true;
    // Deletions tied to a playlist it replaces are not looked for here. With only playlists
    // waiting the phase goes straight to Writing, and telling those deletions later cannot bring
    // it back.
    const auto deletionWaits = std::any_of(waiting_.begin(), waiting_.end(), [](const Report& report) {
        return std::holds_alternative<std::shared_ptr<Deletion>>(report) ||
               std::holds_alternative<std::shared_ptr<Settlement>>(report);
    });
    if (!waiting_.empty())
        advance(deletionWaits ? RunPhase::Deleting : RunPhase::Writing);
    progressed();
}

void Reports::folderNotRead(std::string path, std::string reason)
{
    waiting_.emplace_back(NotRead{std::move(path), std::move(reason)});
}

void Reports::folderExcluded(std::string path, Exclusion cause, std::string rule)
{
    waiting_.emplace_back(Excluded{std::move(path), cause, std::move(rule)});
}

void Reports::deletion(std::shared_ptr<Deletion> deletion)
{
    waiting_.emplace_back(std::move(deletion));
}

void Reports::settlement(std::shared_ptr<Settlement> settlement)
{
    waiting_.emplace_back(std::move(settlement));
}

void Reports::playlist(std::shared_ptr<Playlist> playlist)
{
    waiting_.emplace_back(std::move(playlist));
}

void Reports::flush()
{
    // With reports done, not done, done, this tells the first and keeps the other two until a
    // later call.
    while (!waiting_.empty() && tell(waiting_.front()))
        waiting_.pop_front();
    progressed();
}

bool Reports::finish()
{
    bool dropped = false;
    // Unlike flush, this goes past unfinished reports, so it must run after the writers have
    // ended. The `|=` still calls tell after one was dropped; a short-circuiting `||` would
    // silence the rest.
    for (Report& report : waiting_)
        dropped |= !tell(report); // what is still waiting now never happened
    waiting_.clear();
    progress_.playlistsTotal = progress_.playlistsWritten;
    progress_.share = 1;
    progressed();
    return dropped;
}

bool Reports::tell(Report& report)
{
    if (NotRead* notRead = std::get_if<NotRead>(&report)) {
        ++stats_.foldersUnread;
        if (observer_)
            observer_->folderNotRead(notRead->path, notRead->reason);
        return true;
    }
    if (const Entered* entered = std::get_if<Entered>(&report)) {
        if (observer_)
            observer_->folderEntered(entered->path);
        return true;
    }
    if (const Excluded* excluded = std::get_if<Excluded>(&report)) {
        if (observer_)
            observer_->folderExcluded(excluded->path, excluded->cause, excluded->rule);
        return true;
    }
    if (auto* deletion = std::get_if<std::shared_ptr<Deletion>>(&report)) {
        // The outcome fields are read only after the flag is seen set; acquire keeps those reads
        // from moving ahead of it.
        if (!(*deletion)->done.load(std::memory_order_acquire))
            return false;
        tellDeletion(**deletion);
        return true;
    }
    if (auto* settlement = std::get_if<std::shared_ptr<Settlement>>(&report)) {
        if (!(*settlement)->done.load(std::memory_order_acquire))
            return false;
        // The settlement's own flag covers its whole list, so the flags of the single deletions
        // are not checked.
        for (const std::shared_ptr<Deletion>& deletion : (*settlement)->deletions)
            tellDeletion(*deletion);
        return true;
    }
    Playlist& playlist = *std::get<std::shared_ptr<Playlist>>(report);
    if (!playlist.done.load(std::memory_order_acquire))
        return false;
    for (const std::shared_ptr<Deletion>& deletion : playlist.replaced)
        tellDeletion(*deletion);
    if (walkEnded_)
        advance(RunPhase::Writing);
    // Failed and unchanged playlists count here too.
    ++progress_.playlistsWritten;
    if (playlist.failed) {
        ++stats_.playlistsFailed;
        if (observer_)
            observer_->playlistNotWritten(playlist.failedPath, playlist.sub, playlist.reason);
    } else if (playlist.kept) {
        ++stats_.playlistsUnchanged;
        if (observer_)
            observer_->playlistKept(playlist.path(), playlist.sub, playlist.entries);
    } else {
        ++stats_.playlistsCreated;
        if (observer_)
            observer_->playlistWritten(playlist.path(), playlist.sub, playlist.entries);
        if (observer_ && !playlist.beginning.empty())
            observer_->playlistBeginning(playlist.path(), playlist.beginning);
    }
    for (ConversionIssue& issue : playlist.issues) {
        if (observer_)
            observer_->conversionIssue(issue);
        // Moved only after the observer has seen it, since the move empties its strings.
        issues_.push_back(std::move(issue));
    }
    return true;
}

// A deletion with neither outcome set is passed over silently and counted nowhere.
void Reports::tellDeletion(const Deletion& deletion)
{
    if (deletion.deleted) {
        if (walkEnded_)
            advance(RunPhase::Deleting);
        ++stats_.playlistsDeleted;
        if (observer_)
            observer_->playlistDeleted(deletion.path());
    } else if (!deletion.notDeletedReason.empty()) {
        if (walkEnded_)
            advance(RunPhase::Deleting);
        ++stats_.playlistsNotDeleted;
        if (observer_)
            observer_->playlistNotDeleted(deletion.path(), deletion.notDeletedReason);
    }
}

void Reports::advance(RunPhase phase)
{
    // Relies on the order of the enumerators: Deleting after Writing is ignored, as is a repeated
    // phase.
    if (phase <= phase_)
        return;
    phase_ = phase;
    if (observer_)
        observer_->phaseChanged(phase);
}

void Reports::progressed()
{
    if (observer_)
        observer_->progressed(progress_);
}

} // namespace zelvoni
