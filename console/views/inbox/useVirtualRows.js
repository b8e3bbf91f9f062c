import { computed, onBeforeUnmount, onMounted, ref, watch } from 'vue'

const OVERSCAN = 8

// Windowing for a scroll area of equally tall rows: only the rows in view (plus a margin) are
// rendered, between two spacers that keep the full scroll height. The row height is measured from
// the first rendered row (`rowSelector`), so the list follows its stylesheet.
export function useVirtualRows(scroller, rows, { estimatedHeight, rowSelector }) {
  const scrollTop = ref(0)
  const viewport = ref(800)
  const rowHeight = ref(estimatedHeight)

  const count = computed(() => Math.ceil(viewport.value / rowHeight.value) + 2 * OVERSCAN)
  const first = computed(() => {
    const top = Math.floor(scrollTop.value / rowHeight.value) - OVERSCAN
    return Math.max(0, Math.min(top, rows.value.length - count.value))
  })
  const shown = computed(() => rows.value.slice(first.value, first.value + count.value))
  const padTop = computed(() => first.value * rowHeight.value)
  const padBottom = computed(
    () => Math.max(0, rows.value.length - first.value - shown.value.length) * rowHeight.value,
  )

  function onScroll() {
    scrollTop.value = scroller.value.scrollTop
  }

  // Rows are measured once they first exist and again whenever the scroll area changes size, never
  // on scrolling: a forced layout per scroll step costs frames.
  let measured = false
  function measure() {
    const height = scroller.value?.querySelector(rowSelector)?.offsetHeight
    if (!height) return
    measured = true
    if (height !== rowHeight.value) rowHeight.value = height
  }

  let resizeObserver = null
  onMounted(() => {
    viewport.value = scroller.value.clientHeight || viewport.value
    resizeObserver = new ResizeObserver(() => {
      viewport.value = scroller.value.clientHeight
      measure()
    })
    resizeObserver.observe(scroller.value)
    document.fonts?.ready.then(measure)
  })
  onBeforeUnmount(() => resizeObserver?.disconnect())

  watch(
    shown,
    () => {
      if (!measured) measure()
    },
    { flush: 'post' },
  )
  // A shorter result (a search) may have moved the offset back from past the end.
  watch(
    () => rows.value.length,
    () => {
      if (scroller.value) scrollTop.value = scroller.value.scrollTop
    },
    { flush: 'post' },
  )

  return { shown, padTop, padBottom, onScroll }
}
