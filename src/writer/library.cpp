// The library section: the images of the footprints, then the padstacks
// they and the vias use.
#include "writer/library.h"

#include "writer/images.h"
#include "writer/padstacks.h"

int16_t write_library_section(DesignState& design, DesignStream& stream, Report& report) {
  report_text(report, "# Writing library section.\n");
  stream.out.put(" (library \n");
  if (write_images(design, stream, report) != 0) return 1;
  if (write_padstacks(design, stream, report) != 0) return 1;
  stream.out.put(" )\n");
  return 0;
}
