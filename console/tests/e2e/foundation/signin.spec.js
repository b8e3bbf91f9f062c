import { test, expect } from '../support/fixtures.js'
import { uniqueEmail } from '../support/api.js'

async function openSignUp(page, server) {
  await page.goto(server.consoleUrl + 'login')
  await page.getByRole('link', { name: '회원가입' }).click()
  await expect(page.getByRole('heading', { name: '워크스페이스 만들기' })).toBeVisible()
}

async function fillSignUp(page, { email, password, name, workspaceName }) {
  await page.getByLabel('이메일').fill(email)
  await page.getByLabel('비밀번호 (8자 이상)').fill(password)
  await page.getByLabel('이름', { exact: true }).fill(name)
  await page.getByLabel('워크스페이스 이름').fill(workspaceName)
}

test('sign-up shows the welcome screen with the server embed code, then the inbox', async ({ page, server, api }) => {
  await openSignUp(page, server)
  await fillSignUp(page, { email: uniqueEmail(), password: 'password-123', name: '김상담', workspaceName: 'Acme' })
  await page.getByRole('button', { name: '시작하기' }).click()

  await expect(page.getByRole('heading', { name: '환영합니다!' })).toBeVisible()
  const licenseKey = (await page.locator('.key-value').textContent()).trim()
  const token = await page.evaluate(() => localStorage.getItem('tv:agentToken'))
  const sites = await api.request('/api/agent/sites', { token })
  expect(sites.map((site) => site.licenseKey)).toContain(licenseKey)

  await page.getByText('위젯 임베드 코드').click()
  await expect(page.locator('.embed-code')).toHaveText(
    `<script src="${server.url}/widget.js"\n        data-license="${licenseKey}"\n        async></script>`,
  )
  await page.getByRole('button', { name: '콘솔로 이동' }).click()
  await expect(page).toHaveURL(server.consoleUrl + 'inbox')
  await expect(page.getByRole('button', { name: '로그아웃' })).toHaveText('김')
})

test('an empty name makes the e-mail the agent name', async ({ page, server }) => {
  const email = uniqueEmail('lee')
  await openSignUp(page, server)
  await fillSignUp(page, { email, password: 'password-123', name: '', workspaceName: 'Lee Co' })
  await page.getByRole('button', { name: '시작하기' }).click()
  await page.getByRole('button', { name: '콘솔로 이동' }).click()
  await expect(page.getByRole('button', { name: '로그아웃' })).toHaveText('L')
  expect(await page.evaluate(() => localStorage.getItem('tv:agentName'))).toBe(email)
  await page.reload()
  await expect(page.getByRole('button', { name: '로그아웃' })).toHaveText('L')
})

test('a taken e-mail is refused in the form', async ({ page, server, sharedWorkspace: workspace }) => {
  await openSignUp(page, server)
  await fillSignUp(page, { email: workspace.email, password: 'password-123', name: 'x', workspaceName: 'Dup' })
  await page.getByRole('button', { name: '시작하기' }).click()
  await expect(page.getByRole('alert')).toHaveText('이미 등록된 이메일입니다')
  await expect(page.getByRole('button', { name: '시작하기' })).toBeEnabled()
  expect(await page.evaluate(() => localStorage.getItem('tv:agentToken'))).toBeNull()
})

test('sign-up checks its fields before sending anything', async ({ page, server }) => {
  const sent = []
  page.on('request', (request) => request.url().includes('/api/') && sent.push(request.url()))
  await openSignUp(page, server)
  await fillSignUp(page, { email: uniqueEmail(), password: 'seven77', name: 'x', workspaceName: 'W' })
  await page.getByRole('button', { name: '시작하기' }).click()
  await expect(page.getByRole('alert')).toHaveText('비밀번호는 8자 이상')
  await page.getByLabel('비밀번호 (8자 이상)').fill('password-123')
  await page.getByLabel('워크스페이스 이름').fill('')
  await page.getByRole('button', { name: '시작하기' }).click()
  await expect(page.getByRole('alert')).toHaveText('필수 항목을 입력하세요')
  expect(sent).toEqual([])

  // Switching modes clears the error and keeps what was typed in each form.
  await page.getByRole('link', { name: '로그인' }).click()
  await expect(page.getByRole('alert')).toHaveText('')
  await page.getByRole('link', { name: '회원가입' }).click()
  await expect(page.getByLabel('비밀번호 (8자 이상)')).toHaveValue('password-123')
})

test('a wrong password shows the sign-in error and keeps the e-mail', async ({ page, server, sharedWorkspace: workspace }) => {
  await page.goto(server.consoleUrl + 'login')
  await page.getByLabel('이메일').fill(workspace.email)
  await page.getByLabel('비밀번호').fill('wrong-password')
  await page.getByRole('button', { name: '로그인' }).click()
  await expect(page.getByRole('alert')).toHaveText('로그인 실패 — 이메일 또는 비밀번호를 확인하세요')
  await expect(page.getByLabel('이메일')).toHaveValue(workspace.email)
  await expect(page.getByRole('button', { name: '로그인', exact: true })).toBeEnabled()
  await expect(page).toHaveURL(server.consoleUrl + 'login')
})

test('the right password signs in and survives a reload', async ({ page, server, sharedWorkspace: workspace }) => {
  await page.goto(server.consoleUrl + 'login')
  await page.getByLabel('이메일').fill(workspace.email)
  await page.getByLabel('비밀번호').fill(workspace.password)
  await page.getByRole('button', { name: '로그인' }).click()
  await expect(page).toHaveURL(server.consoleUrl + 'inbox')
  expect(await page.evaluate(() => localStorage.getItem('tv:agentId'))).toBe(workspace.agentId)
  await page.reload()
  await expect(page).toHaveURL(server.consoleUrl + 'inbox')
  await expect(page.getByRole('button', { name: '로그아웃' })).toHaveText('김')
})
