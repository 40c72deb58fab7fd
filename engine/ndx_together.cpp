// Several indexes of one table flushed and synced together. At close, and
// whenever the table is flushed, each of its indexes may hold a long queue
// of appends: those go in side by side, a thread each (ndx_workers.h), for
// the indexes share nothing but the folder; at close each is synced on its
// thread as soon as it is written. Their writes are told to the
// write observer afterwards, from the calling thread (NdxQuietWrites), so
// a test that stops the program at its n-th write stops it between whole
// steps of this thread. The files are then sent to the disk together, and
// each folder holding a new file renamed into place is synced once.
#include <algorithm>

#include "engine/dbf_file.h"
#include "engine/ndx_impl.h"
#include "engine/ndx_workers.h"

namespace engine {
namespace {

// Queued entries below which an index's flush is not worth a thread.
constexpr size_t kManyQueued = 1024;

}  // namespace

std::vector<NdxStatus> NdxFile::flush_together(std::span<NdxFile* const> files, bool sync_early) {
  std::vector<NdxStatus> status(files.size());
  std::vector<size_t> many;  // the indexes with long queues
  for (size_t i = 0; i < files.size(); ++i)
    if (files[i]->impl_->queued_records.size() >= kManyQueued) many.push_back(i);
  std::vector<bool> done(files.size(), false);
  if (many.size() >= 2) {
    const size_t parts = ndx_worker_parts(many.size(), 1);
    std::vector<NdxQuietWrites::Held> held(parts);
    ndx_run_parts(parts, many.size(), [&](size_t part, size_t begin, size_t end) {
      NdxQuietWrites quiet;
      for (size_t j = begin; j < end; ++j) {
        NdxFile& f = *files[many[j]];
        status[many[j]] = f.flush();
        // Its file on the disk while the others are still written (a new
        // file renamed in waits for its folder's sync, in sync_together()).
        // A failed sync is reported here: the next one may not say so again.
        std::string why;
        if (sync_early && status[many[j]].ok && !f.impl_->file.sync_written(&why))
          status[many[j]] = f.impl_->failure(why);
      }
      held[part] = quiet.held();
    });
    for (const NdxQuietWrites::Held& h : held) NdxQuietWrites::tell(h);
    for (const size_t i : many) done[i] = true;
  }
  for (size_t i = 0; i < files.size(); ++i)
    if (!done[i]) status[i] = files[i]->flush();
  return status;
}

std::vector<NdxStatus> NdxFile::sync_together(std::span<NdxFile* const> files) {
  std::vector<NdxStatus> status(files.size());
  // Every file's writing started before the first wait.
  for (NdxFile* f : files) f->impl_->file.start_sync();
  std::vector<std::string> folders;  // of new files renamed in, each once
  for (size_t i = 0; i < files.size(); ++i) {
    Impl& im = *files[i]->impl_;
    std::string why;
    if (!im.file.sync_written(&why)) {
      status[i] = im.failure(why);
      continue;
    }
    if (im.rename_unsynced && std::find(folders.begin(), folders.end(), ndx_folder_of(im.path)) == folders.end())
      folders.push_back(ndx_folder_of(im.path));
  }
  for (const std::string& folder : folders) {
    // Any file of the folder names it for the sync.
    const NdxFile* named = nullptr;
    for (size_t i = 0; i < files.size() && !named; ++i)
      if (files[i]->impl_->rename_unsynced && ndx_folder_of(files[i]->impl_->path) == folder) named = files[i];
    const bool synced = dbf_sync_folder(named->impl_->path);
    for (size_t i = 0; i < files.size(); ++i) {
      Impl& im = *files[i]->impl_;
      if (!status[i].ok || !im.rename_unsynced || ndx_folder_of(im.path) != folder) continue;
      if (synced) im.rename_unsynced = false;
      else status[i] = im.failure("cannot sync its folder");
    }
  }
  return status;
}

}  // namespace engine
