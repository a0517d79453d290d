// Engine command layer: content objects, viewer records and the process-wide
// state. The control entry itself is declared in engine/zkengine.h.
#pragma once

#include "engine/command/cmd_10_objects.h"
#include "engine/command/cmd_15_typed_records.h"
#include "engine/command/cmd_20_typed_plain.h"
#include "engine/command/cmd_25_requests.h"
#include "engine/command/cmd_30_requests_marks_search.h"
#include "engine/command/cmd_35_results_values.h"
#include "engine/command/cmd_40_settings_timers.h"
#include "engine/command/cmd_45_kind_switches.h"
#include "engine/command/cmd_50_view.h"
#include "engine/command/cmd_55_lifecycle.h"
#include "engine/command/cmd_60_links_properties.h"
#include "engine/command/cmd_65_notes_selection.h"
#include "engine/command/cmd_70_books_panels_media.h"
#include "engine/command/cmd_75_page_places.h"
