#include "engine/reports.h"

namespace zelvoni {

Reports::Reports(RunObserver* observer, JobStats& stats, std::vector<ConversionIssue>& issues)
    : observer_(observer), stats_(stats), issues_(issues)
{
}

void Reports::scanned(std::size_t files)
{
    if (waiting_.empty())
        phase(RunPhase::Scanning);
    else if (!std::holds_alternative<RunPhase>(waiting_.back()))
        waiting_.emplace_back(RunPhase::Scanning);
    ++progress_.foldersScanned;
    progress_.filesFound += static_cast<std::int64_t>(files);
    stats_.filesFound += static_cast<std::int32_t>(files);
}

void Reports::folderNotRead(std::string path, std::string reason)
{
    waiting_.emplace_back(NotRead{std::move(path), std::move(reason)});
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
    while (!waiting_.empty() && tell(waiting_.front()))
        waiting_.pop_front();
    progressed();
}

void Reports::finish()
{
    for (Report& report : waiting_)
        tell(report); // what is still waiting now never happened
    waiting_.clear();
    progress_.playlistsTotal = progress_.playlistsWritten;
    progressed();
}

bool Reports::tell(Report& report)
{
    if (const RunPhase* next = std::get_if<RunPhase>(&report)) {
        phase(*next);
        return true;
    }
    if (NotRead* notRead = std::get_if<NotRead>(&report)) {
        ++stats_.foldersUnread;
        if (observer_)
            observer_->folderNotRead(notRead->path, notRead->reason);
        return true;
    }
    if (auto* deletion = std::get_if<std::shared_ptr<Deletion>>(&report)) {
        if (!(*deletion)->done.load(std::memory_order_acquire))
            return false;
        tellDeletion(**deletion);
        return true;
    }
    if (auto* settlement = std::get_if<std::shared_ptr<Settlement>>(&report)) {
        if (!(*settlement)->done.load(std::memory_order_acquire))
            return false;
        for (const std::shared_ptr<Deletion>& deletion : (*settlement)->deletions)
            tellDeletion(*deletion);
        return true;
    }
    Playlist& playlist = *std::get<std::shared_ptr<Playlist>>(report);
    if (!playlist.done.load(std::memory_order_acquire))
        return false;
    for (const std::shared_ptr<Deletion>& deletion : playlist.replaced)
        tellDeletion(*deletion);
    phase(RunPhase::Writing);
    ++progress_.playlistsWritten;
    if (playlist.failed) {
        ++stats_.playlistsFailed;
        if (observer_)
            observer_->playlistNotWritten(playlist.failedPath, playlist.sub, playlist.reason);
    } else {
        ++stats_.playlistsCreated;
        if (observer_)
            observer_->playlistWritten(playlist.path(), playlist.sub, playlist.entries);
    }
    for (ConversionIssue& issue : playlist.issues) {
        if (observer_)
            observer_->conversionIssue(issue);
        issues_.push_back(std::move(issue));
    }
    return true;
}

void Reports::tellDeletion(const Deletion& deletion)
{
    if (deletion.deleted) {
        phase(RunPhase::Deleting);
        ++stats_.playlistsDeleted;
        if (observer_)
            observer_->playlistDeleted(deletion.path());
    } else if (!deletion.notDeletedReason.empty()) {
        phase(RunPhase::Deleting);
        ++stats_.playlistsNotDeleted;
        if (observer_)
            observer_->playlistNotDeleted(deletion.path(), deletion.notDeletedReason);
    }
}

void Reports::phase(RunPhase phase)
{
    if (phase != phase_ && observer_) {
        phase_ = phase;
        observer_->phaseChanged(phase);
    }
}

void Reports::progressed()
{
    if (observer_)
        observer_->progressed(progress_);
}

} // namespace zelvoni
