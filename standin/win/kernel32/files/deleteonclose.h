// Delete-on-close files outlive a process that is killed: each process notes
// its own in a record of its own, and a later process removes the files of
// records whose process is gone.
#pragma once

#include <sys/types.h>

#include <string>

namespace standin::win {

// Before this process's first delete-on-close file: the files of processes
// that ended without closing theirs are removed, with their records.
void sweepEndedProcessesDeleteOnCloseFiles();
// Notes a delete-on-close file in this process's record.
void recordDeleteOnClose(const std::string& host, dev_t device, ino_t inode);
// This process's record, when its files are gone at a normal end.
void dropDeleteOnCloseRecord();

}  // namespace standin::win
