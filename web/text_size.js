// The text sizes the bar's buttons choose from, times the size that fits,
// and the one chosen, kept for the next visit where storage allows.
export const TEXT_SIZES = [1, 1.25, 1.5, 2, 2.5, 3];
const REMEMBERED = "mirokante.textSize";

// The index of the size kept, or of the first.
export function rememberedSize() {
  try {
    const index = TEXT_SIZES.indexOf(Number(localStorage.getItem(REMEMBERED)));
    return Math.max(0, index);
  } catch {
    return 0; // storage refused: the first size, not remembered
  }
}

export function remember(index) {
  try {
    localStorage.setItem(REMEMBERED, String(TEXT_SIZES[index]));
  } catch {
    // Storage refused: the size holds for this visit only.
  }
}

// The bar below the terminal grows with the text size too (page.css).
export function showBarAt(index) {
  document.documentElement.style.setProperty("--text-size", String(TEXT_SIZES[index]));
}
