#pragma once

// Gives the shelf window's shop button the shared shops organizer and the
// shop chooser sheet.
void ZKInstallShelfShops();
