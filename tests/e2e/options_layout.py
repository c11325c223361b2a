"""Places in the options window's client area, inside the controls (the
layout is fixed in pixels), for the end-to-end tests that click them."""
SPIN_BOX = (384 + 15, 188 + 11)
TILE_CHECK_BOX = (296 + 8, 168 + 8)
IN_ORDER = (296 + 40, 104 + 22)
OK_BUTTON = (232 + 40, 264 + 12)
CANCEL_BUTTON = (320 + 40, 264 + 12)
EXIT_BUTTON = (408 + 40, 264 + 12)
BROWSE_BUTTON = (408 + 40, 224 + 12)
PATH_BOX = (120 + 140, 227 + 10)
ABOUT_MENU = (60, -10)  # the "About" command of the menu bar, above the client area
PREVIEW = (8 + 2, 8 + 2, 267, 200)  # left, top, width, height
# The client area; the menu bar lies above it, inside the window.
CLIENT_WIDTH, CLIENT_HEIGHT = 500, 297
