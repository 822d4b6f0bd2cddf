#pragma once

// The operations of the main window that screens reach: dialogs, tools and
// synchronisation.
