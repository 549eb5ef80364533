"""What every release zip shares: entries deflated at level 9, with Unix
permissions (0644, or 0755 for a program) and the time of SOURCE_DATE_EPOCH
(the commit's), so that the same files always give the same zip."""
import os
import time
import zipfile


def entry_time():
    """SOURCE_DATE_EPOCH as a zip time, which has no zone and starts in 1980."""
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    return time.gmtime(max(epoch, 315532800))[:6]


def add(archive, name, data, date_time, executable=False):
    entry = zipfile.ZipInfo(name, date_time)
    entry.compress_type = zipfile.ZIP_DEFLATED
    entry.create_system = 3  # Unix, so that the permissions below mean what they say
    entry.external_attr = (0o100755 if executable else 0o100644) << 16
    archive.writestr(entry, data, compresslevel=9)
