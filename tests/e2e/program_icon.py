"""The program icon as a tray shows it, on both builds: how much of an area
of a screenshot is the icon's red (the cube's faces; its outline, its
shading and the letter are other colours, and no tray or panel background
is red)."""


def red_pixels(image, left, top, width, height):
    """How many pixels of the area are the red of the program icon."""
    return sum(1 for x in range(left, left + width) for y in range(top, top + height)
               if _is_icon_red(image.pixel(x, y)))


def _is_icon_red(pixel):
    r, g, b = pixel
    return r >= 150 and g <= 90 and b <= 90
