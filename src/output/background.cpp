// A large output file's threads: the sync of its data a slice at a time, and the writer that
// makes its writes, so that the thread writing its rows neither waits for the disk nor spends
// its time in the kernel.
#include "output/background.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "output/temporaries.h"

namespace quelmar {

std::size_t writeall(outputfile::faultplan& f, const char* buf, std::size_t n, int& err) {
  std::size_t done = 0;
  err = 0;
  while (done < n) {
    const ssize_t wrote = write(f.fd, buf + done, n - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      err = failure();
      break;
    }
    if (wrote == 0) {
      err = EIO;
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  f.written += static_cast<long>(done);
  return done;
}

#ifndef __EMSCRIPTEN__
// (The WebAssembly edition has no threads, and its file systems live in memory: every write and
// sync is made where it is asked for.)

namespace {

// A large file's data is synced to disk in the background, a slice at a time, while the file
// is still being written, so that the sync before its rename waits only for the last slice: a
// disk's sync is slow (on a virtual disk 0.14 s for a 180 MB models.csv, a third of the time a
// catalogue's computation takes on every core) and holding it to the end adds it all to the
// call. A slice is small beside the page cache and large beside a disk's request. Each slice
// synced leaves the page cache (the last ones, unsynced until the rename, stay).
constexpr long syncslice = 8L << 20;

// The background writer's blocks: each write of the stream's (its 64 KB buffer, flushed) is
// copied into a block and written by the writer in that order. Sixteen let the writer fall
// a megabyte behind before the stream waits for it.
constexpr std::size_t blocksize = 64 * 1024;
constexpr std::size_t blockcount = 16;

}  // namespace

struct backgroundsync {
  explicit backgroundsync(int descriptor) : fd(descriptor), worker([this] { run(); }) {}

  // Asks for a sync of everything written so far, upto bytes.
  void request(long upto) {
    {
      std::lock_guard<std::mutex> hold(lock);
      requested = true;
      written = upto;
    }
    wake.notify_one();
  }

  // Waits for the syncs asked for and ends the thread; returns the errno of the first that
  // failed, or 0. Every failure is kept here, since a failed sync may not be reported again by
  // the sync that follows.
  int finish() {
    {
      std::lock_guard<std::mutex> hold(lock);
      stopping = true;
    }
    wake.notify_one();
    worker.join();
    return err;
  }

 private:
  void run() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      wake.wait(hold, [this] { return requested || stopping; });
      if (!requested) return;
      requested = false;
      const long upto = written;
      hold.unlock();
      const int synced = fdatasync(fd) == 0 ? 0 : errno;
      if (synced == 0) {
        // What is on disk now leaves the page cache, whose pages the file's next slices then
        // take again: a file of a gigabyte no longer needs a gigabyte of fresh pages, whose
        // allocation (clearing each page first) was half the kernel's cost of its writes.
        const int dropped = posix_fadvise(fd, done, upto - done, POSIX_FADV_DONTNEED);
        static_cast<void>(dropped);  // only advice: a file it fails for stays cached
        done = upto;
      }
      hold.lock();
      if (synced != 0 && err == 0) err = synced;
    }
  }

  const int fd;  // a descriptor of the file that stays open until finish has returned
  std::mutex lock;
  std::condition_variable wake;
  bool requested = false, stopping = false;
  int err = 0;
  long written = 0;    // the bytes written when the latest sync was asked for
  long done = 0;       // the bytes synced and let go from the page cache
  std::thread worker;  // last: it starts once the rest is set
};

// The writes of a file, made in their order on a thread of their own: the stream's thread
// copies each into a free block and goes on; the writer writes the blocks, counts them in the
// file's written bytes and hands the slices to the background sync. After a failed write the
// writer writes nothing more, and the next write handed to it fails with that errno.
struct backgroundwrite {
  explicit backgroundwrite(outputfile::faultplan& file)
      : f(file), blocks(new char[blocksize * blockcount]), worker([this] { run(); }) {}

  bool put(const char* buf, std::size_t n) {
    while (n > 0) {
      std::size_t slot = 0;
      {
        std::unique_lock<std::mutex> hold(lock);
        room.wait(hold, [this] { return queued < blockcount || err != 0; });
        if (err != 0) {
          errno = err;
          return false;
        }
        slot = (first + queued) % blockcount;
      }
      // The slot is the stream's until it is queued: the writer takes only queued ones.
      const std::size_t part = n < blocksize ? n : blocksize;
      std::memcpy(blocks.get() + slot * blocksize, buf, part);
      {
        std::lock_guard<std::mutex> hold(lock);
        sizes[slot] = part;
        ++queued;
      }
      wake.notify_one();
      buf += part;
      n -= part;
    }
    return true;
  }

  // Waits for the blocks queued and ends the thread; 0, or the errno of the write that failed.
  int finish() {
    {
      std::lock_guard<std::mutex> hold(lock);
      stopping = true;
    }
    wake.notify_one();
    worker.join();
    return err;
  }

 private:
  void run() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      wake.wait(hold, [this] { return queued > 0 || stopping; });
      if (queued == 0) return;
      const std::size_t slot = first;
      const bool failed = err != 0;
      hold.unlock();
      int wrote = 0;
      if (!failed) {
        writeall(f, blocks.get() + slot * blocksize, sizes[slot], wrote);
        if (wrote == 0) syncslices(f);
      }
      hold.lock();
      if (wrote != 0 && err == 0) err = wrote;
      first = (first + 1) % blockcount;
      --queued;
      room.notify_one();
    }
  }

  outputfile::faultplan& f;  // written, flushed and syncer are the writer's while it runs
  std::unique_ptr<char[]> blocks;
  std::size_t sizes[blockcount] = {};
  std::mutex lock;
  std::condition_variable wake;  // a block was queued, or the writer is to end
  std::condition_variable room;  // a block was written
  std::size_t first = 0;         // the block the writer writes next
  std::size_t queued = 0;        // the blocks queued from first on
  bool stopping = false;
  int err = 0;
  std::thread worker;  // last: it starts once the rest is set
};

void syncslices(outputfile::faultplan& f) {
  if (f.written - f.flushed < syncslice || f.fd < 0) return;
  f.flushed = f.written;
  if (f.syncer == nullptr) {
    const int err = errno;
    try {
      f.syncer = new backgroundsync(f.fd);
    } catch (const std::exception&) {
      f.syncer = nullptr;
      f.flushed = LONG_MAX;  // no more tries
    }
    errno = err;
  }
  if (f.syncer != nullptr) f.syncer->request(f.written);
}

int endsyncs(outputfile::faultplan& f) {
  if (f.syncer == nullptr) return 0;
  const int err = f.syncer->finish();
  delete f.syncer;
  f.syncer = nullptr;
  return err;
}

bool writesbehind(outputfile::faultplan& f) {
  const bool planned = f.plan.limit >= 0;
  if (planned || f.closing || (f.writer == nullptr && f.written < syncslice)) return false;
  if (f.writer != nullptr) return true;
  const int saved = errno;
  try {
    f.writer = new backgroundwrite(f);
  } catch (const std::exception&) {
    f.writer = nullptr;
    f.closing = true;  // no thread: every write is made here
  }
  errno = saved;
  return f.writer != nullptr;
}

bool writebehind(outputfile::faultplan& f, const char* buf, std::size_t n) {
  return f.writer->put(buf, n);
}

int endwrites(outputfile::faultplan& f) {
  f.closing = true;
  if (f.writer == nullptr) return 0;
  const int err = f.writer->finish();
  delete f.writer;
  f.writer = nullptr;
  if (err != 0 && f.err == 0) f.err = err;
  return err;
}

#else

void syncslices(outputfile::faultplan&) {}

int endsyncs(outputfile::faultplan&) {
  return 0;
}

bool writesbehind(outputfile::faultplan&) {
  return false;
}

bool writebehind(outputfile::faultplan&, const char*, std::size_t) {
  return false;
}

int endwrites(outputfile::faultplan&) {
  return 0;
}

#endif

}  // namespace quelmar
