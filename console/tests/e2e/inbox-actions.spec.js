// The agent's actions in the inbox: macros, closing, notes, keyboard, leaving and coming back,
// and what arrives while the page is in the background.
import { test, expect } from './support/fixtures.js'

// Wide enough for all three columns.
test.use({ viewport: { width: 1440, height: 900 } })
// Each test seeds its own visitors and conversations through the server first.
test.describe.configure({ timeout: 60_000 })

async function openInbox(page, server) {
  await page.goto(server.consoleUrl + 'inbox')
  await expect(page.locator('.conv-list .count')).not.toHaveText('0+ conversations')
}

const row = (page, name) => page.locator('.conv-row', { hasText: name })

async function visitorsSaying(api, workspace, entries) {
  const visitors = []
  for (const [name, text] of entries) {
    const visitor = await api.createVisitor(workspace.licenseKey, { name })
    await visitor.send(text)
    visitors.push(visitor)
  }
  return visitors
}

test('"/" lists the macros and Enter inserts the chosen one', async ({ signedInPage: page, server, workspace, api }) => {
  const token = workspace.token
  const macro = (shortcut, title, body, isShared) =>
    api.request('/api/agent/macros', { method: 'POST', token, body: { shortcut, title, body, isShared } })
  await macro('hello', '인사', '안녕하세요, 텔비입니다.', true)
  await macro('refund', '환불 안내', '환불은 3일 안에 처리됩니다.', false)
  await visitorsSaying(api, workspace, [['정하늘', '문의']])
  await openInbox(page, server)
  await row(page, '정하늘').click()

  const field = page.locator('.composer textarea')
  await field.pressSequentially('/')
  const rows = page.locator('.picker-row')
  await expect(rows).toHaveCount(2)
  await expect(rows.first().locator('.tag')).toHaveText('공유')
  await field.pressSequentially('re')
  await expect(rows).toHaveCount(1)
  await expect(rows.first()).toContainText('/refund')
  await field.press('Enter')
  await expect(field).toHaveValue('환불은 3일 안에 처리됩니다.')
  await expect(rows).toHaveCount(0)
  await expect(page.locator('.thread .msg.agent')).toHaveCount(0)

  await field.press('End')
  await field.pressSequentially(' /')
  await expect(rows).toHaveCount(2)
  await field.press('ArrowDown')
  await field.press('ArrowDown')
  await field.press('Tab')
  await expect(field).toHaveValue('환불은 3일 안에 처리됩니다. 안녕하세요, 텔비입니다.')
  await expect(field).toBeFocused()
})

test('closing asks first and then shows the closed banner', async ({ signedInPage: page, server, workspace, api }) => {
  await visitorsSaying(api, workspace, [['한지민', '끝났어요']])
  await openInbox(page, server)
  await row(page, '한지민').click()
  const closeButton = page.getByRole('button', { name: '대화 종료' })

  page.once('dialog', (dialog) => {
    expect(dialog.message()).toBe('대화를 종료할까요?')
    dialog.dismiss()
  })
  await closeButton.click()
  await expect(page.locator('.composer')).toBeVisible()

  page.once('dialog', (dialog) => dialog.accept())
  await closeButton.click()
  await expect(page.locator('.closed')).toContainText('이 대화는 종료되었습니다')
  await expect(page.locator('.composer')).toHaveCount(0)
  await expect(closeButton).toHaveCount(0)
  await expect(row(page, '한지민').locator('.status')).toHaveText(/closed/i)
})

test('a note saves and shows; the visitor address is a link only for web addresses', async ({
  signedInPage: page,
  server,
  workspace,
  api,
}) => {
  const [web, script] = await visitorsSaying(api, workspace, [
    ['오세훈', '링크'],
    ['문가영', '스크립트'],
  ])
  await web.update({ currentUrl: 'https://shop.example/cart' })
  await script.update({ currentUrl: 'javascript:alert(1)' })
  await openInbox(page, server)

  await row(page, '오세훈').click()
  const link = page.locator('.info .pairs a')
  await expect(link).toHaveAttribute('href', 'https://shop.example/cart')
  await expect(link).toHaveAttribute('target', '_blank')
  await expect(link).toHaveAttribute('rel', /noopener/)

  const field = page.getByPlaceholder('이 방문자에 대한 메모를 남기세요 (Ctrl+Enter로 저장)')
  await field.fill('   ')
  await page.getByRole('button', { name: '저장' }).click()
  await expect(page.locator('.toast')).toHaveCount(0)
  await field.fill('VIP 고객\n재구매')
  await field.press('Control+Enter')
  await expect(page.locator('.toast.ok')).toContainText('메모 저장됨')
  await expect(field).toHaveValue('')
  await expect(page.locator('.info .note-body')).toHaveText(['VIP 고객\n재구매'])
  await expect(page.locator('.info h3', { hasText: '메모' })).toHaveText('메모 (1)')
  await expect(page.locator('.info .note-meta')).toContainText(workspace.name)

  await row(page, '문가영').click()
  await expect(page.locator('.info .name')).toHaveText('문가영')
  await expect(page.locator('.info .pairs a')).toHaveCount(0)
  await expect(page.locator('.info .pairs')).toContainText('javascript:alert(1)')
})

test('J, K and Ctrl+K', async ({ signedInPage: page, server, workspace, api }) => {
  await visitorsSaying(api, workspace, [
    ['셋째', 'c'],
    ['둘째', 'b'],
    ['첫째', 'a'],
  ])
  await openInbox(page, server)
  await expect(page.locator('.conv-row .name')).toHaveText(['첫째', '둘째', '셋째'])
  const openName = page.locator('.chat .head .name')

  await page.keyboard.press('k')
  await expect(openName).toHaveText('첫째')
  await page.keyboard.press('k')
  await expect(openName).toHaveText('첫째')
  await page.keyboard.press('j')
  await expect(openName).toHaveText('둘째')
  await page.keyboard.press('j')
  await page.keyboard.press('j')
  await expect(openName).toHaveText('셋째')
  await page.keyboard.press('Shift+K')
  await expect(openName).toHaveText('셋째')

  await page.keyboard.press('Control+k')
  const search = page.locator('#listSearch')
  await expect(search).toBeFocused()
  await page.keyboard.type('jk')
  await expect(search).toHaveValue('jk')
  await expect(openName).toHaveText('셋째')
  await expect(page.locator('.conv-list .empty')).toHaveText('검색 결과 없음')
  await search.fill('둘')
  await expect(page.locator('.conv-list .count')).toHaveText('1 conversation')

  await page.locator('.composer textarea').focus()
  await page.keyboard.press('Control+k')
  await expect(search).not.toBeFocused()
})

test('leaving for the settings and coming back connects anew without doubled events', async ({
  signedInPage: page,
  server,
  workspace,
  api,
}) => {
  const [visitor] = await visitorsSaying(api, workspace, [['유재석', '처음']])
  await openInbox(page, server)
  await row(page, '유재석').click()
  await expect(page.locator('.thread .msg.visitor .bubble')).toHaveText(['처음'])

  await page.getByRole('button', { name: '설정' }).click()
  await expect(page).toHaveURL(/\/settings\//)
  await visitor.send('설정 보는 중')
  await page.getByRole('button', { name: '대화함' }).click()
  await expect(page.locator('#listSearch')).toHaveValue('')
  await expect(page.locator('.chat .empty')).toContainText('왼쪽에서 대화를 선택하세요')
  await expect(row(page, '유재석')).toBeVisible()

  await row(page, '유재석').click()
  await expect(page.locator('.thread .msg.visitor .bubble')).toHaveText(['처음', '설정 보는 중'])
  await page.evaluate(() => {
    document.hasFocus = () => false
  })
  await visitor.send('돌아왔어요')
  await expect(page.locator('.thread .msg.visitor .bubble')).toHaveText(['처음', '설정 보는 중', '돌아왔어요'])
  await expect(row(page, '유재석').locator('.pill')).toHaveText('1')
  await expect(page).toHaveTitle('(1) 텔비')
})

test('a message arriving while the page is in the background marks, pings and notifies', async ({
  signedInPage: page,
  server,
  workspace,
  api,
  context,
}) => {
  await context.grantPermissions(['notifications'], { origin: server.url })
  await page.addInitScript(() => {
    window.__pings = 0
    window.__notes = []
    const RealContext = window.AudioContext
    window.AudioContext = class extends RealContext {
      createOscillator() {
        window.__pings++
        return super.createOscillator()
      }
    }
    window.Notification = class {
      static permission = 'granted'
      static requestPermission = async () => 'granted'
      constructor(title, options) {
        window.__notes.push({ title, body: options.body })
      }
      close() {}
    }
  })
  const [visitor] = await visitorsSaying(api, workspace, [['강호동', '첫 메시지']])
  await openInbox(page, server)
  await row(page, '강호동').click()
  await expect(page.locator('.thread .msg.visitor .bubble')).toHaveText(['첫 메시지'])

  await visitor.send('보고 계신가요?')
  await expect(page.locator('.thread .msg.visitor .bubble')).toHaveCount(2)
  expect(await page.evaluate(() => [window.__pings, window.__notes.length])).toEqual([0, 0])

  await page.evaluate(() => {
    document.hasFocus = () => false
  })
  await visitor.send('x'.repeat(100))
  await expect(page.locator('.thread .msg.visitor .bubble')).toHaveCount(3)
  await expect(row(page, '강호동').locator('.pill')).toHaveText('1')
  await expect(page).toHaveTitle('(1) 텔비')
  expect(await page.evaluate(() => [window.__pings, window.__notes])).toEqual([
    1,
    [{ title: '강호동 — 새 메시지', body: 'x'.repeat(80) }],
  ])

  await page.evaluate(() => window.dispatchEvent(new Event('focus')))
  await expect(page).toHaveTitle('텔비')
})
