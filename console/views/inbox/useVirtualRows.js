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

  function measure() {
    const height = scroller.value?.querySelector(rowSelector)?.offsetHeight
    if (height && height !== rowHeight.value) rowHeight.value = height
  }

  let resizeObserver = null
  onMounted(() => {
    viewport.value = scroller.value.clientHeight || viewport.value
    resizeObserver = new ResizeObserver(() => {
      viewport.value = scroller.value.clientHeight
    })
    resizeObserver.observe(scroller.value)
  })
  onBeforeUnmount(() => resizeObserver?.disconnect())

  // After each render: measure, and take up the offset that a shorter result (a search) may have
  // moved back from past the end.
  watch(
    shown,
    () => {
      measure()
      if (scroller.value) scrollTop.value = scroller.value.scrollTop
    },
    { flush: 'post' },
  )

  return { shown, padTop, padBottom, onScroll }
}
