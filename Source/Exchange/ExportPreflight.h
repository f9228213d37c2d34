#pragma once

#include "DvnExport.h"

/** What an export signs, the import of the same build must accept. Before
    anything is sent for signing, the job is held against the import's own
    rules: what can be normalised is (user art's kind and pixel size come
    from the stored PNG itself, art with no place on a faceplate stays
    home), and anything else refuses the export with a sentence that names
    the asset or field. */
namespace marivolute
{
/** Pool thread (it reads the user asset store). Brings the job's canvas,
    signed asset manifest and bundled art in line with the import, or fails
    without changing anything outside the job. */
DvnExportResult prepareExportForImport (ExportJob& job);
} // namespace marivolute
