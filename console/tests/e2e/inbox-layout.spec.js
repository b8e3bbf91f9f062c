// The three columns and their breakpoints on a busy inbox; leaves screenshots of each width in the
// test output folder for a look.
import { test, expect } from './support/fixtures.js'

const VISITORS = [
  ['김민준', ['배송이 아직 안 왔어요. 주문번호 20231215-0042 입니다.', '오늘 안에 받을 수 있을까요?']],
  ['이서연', ['환불 요청드립니다. 사이즈가 맞지 않아요.']],
  [null, ['로그인이 안 돼요']],
  ['박지호', ['쿠폰 적용이 안 됩니다', '장바구니에서요']],
  ['최수아', ['영업시간이 어떻게 되나요?']],
  ['정우진', ['교환 가능한가요?']],
  ['강하은', ['결제 오류가 났어요\n카드사 문의해도 모르겠다고 하네요']],
  [null, ['안녕하세요']],
  ['조예준', ['포인트 적립이 안 됐어요']],
  ['윤서아', ['재입고 알림 신청은 어디서 하나요?']],
]

test('columns follow the page width', async ({ signedInPage: page, server, workspace, api }, testInfo) => {
  test.setTimeout(90_000)
  const visitors = []
  for (const [name, lines] of VISITORS) {
    const visitor = await api.createVisitor(workspace.licenseKey, {
      ...(name ? { name } : {}),
      currentUrl: 'https://shop.example.com/products/1042?ref=banner',
      userAgent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0 Safari/537.36',
    })
    for (const line of lines) await visitor.send(line)
    visitors.push(visitor)
  }
  await page.setViewportSize({ width: 1440, height: 900 })
  await page.goto(server.consoleUrl + 'inbox')
  const first = page.locator('.conv-row', { hasText: '김민준' })
  await first.click()
  await page.locator('.composer textarea').fill('확인해 보겠습니다. 잠시만 기다려 주세요.')
  await page.locator('.composer textarea').press('Enter')
  await expect(page.locator('.thread .msg.agent')).toHaveCount(1)
  await page.getByPlaceholder('이 방문자에 대한 메모를 남기세요 (Ctrl+Enter로 저장)').fill('VIP 고객 — 지난달 2회 구매')
  await page.getByRole('button', { name: '저장' }).click()
  await expect(page.locator('.info .note-body')).toHaveCount(1)
  await visitors[0].draft('혹시 택배사가 어디인지')
  await expect(page.locator('.activity')).toBeVisible()
  await visitors[1].send('답변 부탁드려요')
  await expect(page.locator('.conv-row .pill').first()).toBeVisible()
  // Clicking the oldest row scrolled the list; the newest activity is at the top.
  await page.locator('.conv-list .scroll').evaluate((el) => (el.scrollTop = 0))

  const columns = [
    [1440, true, true],
    [1281, true, true],
    [1280, true, false],
    [1100, true, false],
    [761, true, false],
    [760, false, false],
    [700, false, false],
  ]
  for (const [width, chat, info] of columns) {
    await page.setViewportSize({ width, height: 900 })
    await expect(page.locator('.conv-list')).toBeVisible()
    await expect(page.locator('.chat')).toBeVisible({ visible: chat })
    await expect(page.locator('.info')).toBeVisible({ visible: info })
    if ([1440, 1100, 700].includes(width)) {
      await page.waitForTimeout(300)
      await page.screenshot({ path: testInfo.outputPath(`inbox-${width}.png`) })
    }
  }
})
